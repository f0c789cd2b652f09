// The lists every address combo box of the run shares, so that a dialog
// opens fast after the first time: filled by the first box of a kind and
// kept until a program load begins, the settings change or (for labels,
// symbols and bit symbols) the current object changes.
#pragma once

#include "host/frame/controls/label_history.h"

#include <QStringList>

#include <cstdint>
#include <vector>

namespace qel::host {

struct ComboListCache {
    QStringList m_listLabel;
    QStringList m_listSymbol;
    QStringList m_listBitSymbol;
    QStringList m_listFile;
    QStringList m_listFunc;
    QStringList m_listASMFile;
    QStringList m_listHistory;
    QStringList m_listSource;
    std::vector<std::uint32_t> m_listFuncId;    // unit id of each m_listSource entry
    std::vector<std::uint32_t> m_listSourceId;  // function id of each m_listFunc entry
    const void* m_lpszScope = nullptr;          // the current object the symbol lists belong to
    LabelHistory m_MRU;
};

}  // namespace qel::host
