// A one-line bar of labelled read-only fields at the top of a task trace
// or task analysis frame, each field named by its control id.
#pragma once

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

class QLineEdit;
class QWidget;

namespace qel::rtos {

struct DialogBarField {
    const char* label;  // shown before the field; may be empty
    int id;
    int stretch;
    int characters;  // the width the field asks for
};

// The bar (hidden) and its fields in order.
std::pair<QWidget*, std::vector<QLineEdit*>> makeDialogBar(const char* name,
                                                           std::initializer_list<DialogBarField> fields);

}  // namespace qel::rtos
