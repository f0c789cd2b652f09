/*
 * Holds an EventDelivery object for the whole of each notify call, so a nested loop's deliveries
 * stack on the outer one's.
 */
#include "host/frame/app/counting_application.h"

#include "platform/window/target_turn.h"

namespace qel::host {

CountingApplication::CountingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CountingApplication::notify(QObject* receiver, QEvent* event) {
    const win::EventDelivery delivery;
    return QApplication::notify(receiver, event);
}

}  // namespace qel::host
