/*
 * Puts text and address records into a drag's MIME data and reads them back. The Cache functions
 * write, the Get functions read, and each returns 1 on success and 0 otherwise. A drag can carry
 * both forms side by side, because each has its own MIME type.
 */
#include "host/frame/dragdrop/drag_formats.h"

#include "host/frame/dragdrop/addr_record.h"
#include "host/frame/dragdrop/clip_formats.h"

#include <QByteArray>
#include <QMimeData>

namespace {

const QString& addrMimeType() {
    static const QString type = QString::fromLatin1(qel::host::kAddrMimeType.data(),
                                                    qsizetype(qel::host::kAddrMimeType.size()));
    return type;
}

const QString kTextMimeType = QStringLiteral("text/plain");

}  // namespace

std::uint32_t GetPClipFormat(std::uint32_t index) {
    // Index 0, the address record, is the one private format.
    if (index != 0) return 0;
    return qel::host::registerClipFormat(qel::host::kAddrMimeType);
}

int Cache_GlobalData_Text(QMimeData* data, const QString& text) {
    if (!data) return 0;
    data->setData(kTextMimeType, text.toLocal8Bit());
    return 1;
}

int Get_GlobalData_Text(const QMimeData* data, QString* out) {
    if (!data || !out || !data->hasFormat(kTextMimeType)) return 0;
    QByteArray bytes = data->data(kTextMimeType);
    // Text ends at the first null byte, as a C string does: "ab", null, "cd" is read as "ab".
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    *out = QString::fromLocal8Bit(bytes);
    return 1;
}

int Cache_GlobalData_Addr(QMimeData* data, std::uint32_t kind, std::uint32_t first,
                          std::uint32_t last) {
    if (!data) return 0;
    const auto bytes = qel::host::AddrRecord{kind, first, last}.encode();
    // QByteArray copies the bytes here, so the data outlives the local array.
    data->setData(addrMimeType(),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    return 1;
}

int Get_GlobalData_Addr(const QMimeData* data, std::uint32_t* kind, std::uint32_t* first,
                        std::uint32_t* last) {
    if (!data || !kind || !first || !last || !data->hasFormat(addrMimeType())) return 0;
    const QByteArray bytes = data->data(addrMimeType());
    const auto record = qel::host::AddrRecord::decode(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
    // A block of the wrong size is refused before anything is written, so the caller's three
    // values stay as they were.
    if (!record) return 0;
    *kind = record->kind;
    *first = record->first;
    *last = record->last;
    return 1;
}
