/*
 * Holds one flag for the process, 0 until it is set.
 */
#include "host/frame/views/startup_resume.h"

namespace qel::host {

namespace {
int resumeFlag = 0;
}  // namespace

int startupResumes() { return resumeFlag; }
void setStartupResumes(int resume) { resumeFlag = resume; }

}  // namespace qel::host
