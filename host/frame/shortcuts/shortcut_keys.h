// The user's shortcut keys as the application holds them: the table read
// from the shortcut-key file, the accelerator entries built from it, and the
// accelerator table the main window and the core's message pump translate
// keys with. A dialog that captures keys switches the table off and on.
#pragma once

#include "host/frame/shortcuts/accel_data.h"
#include "platform/portable_types.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel::host {

// What the core is handed as its accelerator table (it only passes the
// pointer back to the host's translation).
struct AccelTable {
    std::vector<QelAccel> entries;
};

class QEL_EXPORT ShortcutKeys {
public:
    // Shows error `number` (209 archive, 210 file) with the path and cause;
    // without one the error is displayed.
    using ErrorReporter = std::function<void(int number, const std::string& path, int cause)>;
    // Told of every change of the accelerator table: null when there is none.
    using TableListener = std::function<void(const AccelTable* table)>;

    void setErrorReporter(ErrorReporter report) { report_ = std::move(report); }
    void setTableListener(TableListener listener) { listener_ = std::move(listener); }

    ShortcutTable& table() { return table_; }
    const ShortcutTable& table() const { return table_; }

    // 1 when the file was read; 0 when it does not exist or was damaged (a
    // damaged file is reported; what was read before the damage stays).
    int LoadShortcutKeys(const std::filesystem::path& path);
    int SaveShortcutKeys(const std::filesystem::path& path);
    void BuildAccelTable();
    void DestroyAccelTable();
    void CreateAccelTable();

    const AccelTable* accelTable() const { return accel_.get(); }
    const std::vector<QelAccel>& entries() const { return entries_; }

private:
    void tellListener();

    ShortcutTable table_;
    std::vector<QelAccel> entries_;
    std::unique_ptr<AccelTable> accel_;
    ErrorReporter report_;
    TableListener listener_;
};

}  // namespace qel::host
