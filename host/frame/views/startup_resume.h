// Whether the start-up now running restores the windows of the last
// session. Start-up sets it before it opens the windows; the child frames
// read it while the application is in its initial state.
#pragma once

namespace qel::host {

int startupResumes();
void setStartupResumes(int resume);

}  // namespace qel::host
