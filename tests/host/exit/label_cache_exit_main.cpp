// Looks a label up, so that the RTOS library's label cache fills and starts
// listening to the document, checks that it does, and
// returns from main: the rest happens in the exit.
#include "addins/rtos/library/target_values.h"
#include "host/frame/app/document_listeners.h"

#include <cstdio>

int main() {
    qel::rtos::FindLabelByValue(0);
    if (qel::host::documentListeners().size() != 1) {
        std::fprintf(stderr, "the label cache does not listen to the document\n");
        return 1;
    }
    return 0;
}
