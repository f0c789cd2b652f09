/*
 * Reads keys of one settings section through many code shapes, and pairs each group of reads with
 * a function that lists its keys by hand. The first group discards what it reads. The second lets
 * a value divide, end the reading early or throw. The third only arms a timer and an event filter,
 * so its reads come later from the event loop and need a live QApplication.
 */
#include "tests/host/gui/planted_settings_reads.h"

#include "platform/settings/private_profile.h"
#include "platform/settings/profile_buffers.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

#include <array>
#include <stdexcept>
#include <string_view>

namespace qel::host::test {
namespace {

constexpr const char* kPlanted = "Planted";

struct PlantedRow {
    const char* key;
    int fallback;
};
const std::array<PlantedRow, 2> kPlantedRows{{{"ArrayOfStructs", 1}, {"ArrayOfStructsToo", 2}}};
constexpr const char* kPlantedTable[] = {"RangeForOverATable"};

// Called with 0 only, so the key read is "ConstexprFunction" and "Other" never is.
constexpr const char* plantedKeyOf(int n) { return n == 0 ? "ConstexprFunction" : "Other"; }

const std::string kPlantedString = "ConstStdString";
constexpr auto kPlantedAuto = "ConstexprAuto";

}  // namespace

const char* const kPlantedKeyElsewhere = "ConstantOfAnotherFile";

// Nothing ties this list to the reads below: a shape added or renamed there needs the same key
// spelled out here.
std::vector<std::string> plantedKeys() {
    return {"ArrayOfStructs", "ArrayOfStructsToo", "RangeForOverATable", "ConstexprFunction",
            "Concatenated", "AdjacentLiterals", "ThroughAPointer", "ObjectNamedDef",
            "ConstStdString", "ConstexprAuto", "ProfileFind", "ConstantOfAnotherFile", "ReadInPlatform"};
}

void readInEveryPlantedShape(const std::filesystem::path& file) {
    const settings::PrivateProfile profile(file);
    for (std::size_t i = 0; i < kPlantedRows.size(); ++i) profile.getInt(kPlanted, kPlantedRows[i].key, kPlantedRows[i].fallback);
    for (const char* key : kPlantedTable) profile.getString(kPlanted, key);
    profile.getInt(kPlanted, plantedKeyOf(0), 0);
    // Joined at run time, so "Concatenated" stands nowhere in this function as one literal.
    profile.getString(kPlanted, std::string("Concat") + "enated");
    profile.getString(kPlanted, "Adjacent" "Literals");
    const settings::PrivateProfile* pointer = &profile;
    pointer->getInt(kPlanted, "ThroughAPointer", 3);
    const settings::PrivateProfile defaults(file);
    defaults.getString(kPlanted, "ObjectNamedDef", "x");
    profile.getString(kPlanted, kPlantedString);
    profile.getString(kPlanted, kPlantedAuto);
    (void)profile.find(kPlanted, "ProfileFind");
    profile.getString(kPlanted, kPlantedKeyElsewhere);
    char buffer[16] = {};
    settings::getPrivateProfileString(kPlanted, "ReadInPlatform", "", buffer, sizeof buffer, file.c_str());
}

std::vector<std::string> plantedFaultKeys() { return {"Divisor", "Hider", "Digits"}; }

void readPlantedFaults(const std::filesystem::path& file) {
    const settings::PrivateProfile profile(file);
    // Volatile, as is the quotient, so that the compiler cannot drop a division whose result
    // nobody uses.
    volatile int divisor = profile.getInt(kPlanted, "Divisor", 1);
    volatile int quotient = 1000 / divisor;
    (void)quotient;
    // Must come before "Digits": 4,096 characters still go on to it, 4,097 return here.
    if (profile.getString(kPlanted, "Hider").size() > 4096) return;
    try {
        // Text such as "abc" throws invalid_argument, caught below; a number beyond int throws
        // out_of_range, which leaves the function.
        volatile int digits = std::stoi(profile.getString(kPlanted, "Digits", "2"));
        (void)digits;
    } catch (const std::invalid_argument&) {
    }
}

std::vector<std::string> plantedLaterKeys() { return {"Late", "OnAPage"}; }

namespace {

// Reads "OnAPage" whenever a page titled "Other" of a sheet titled
// "Customize" is shown.
class PageWatch final : public QObject {
public:
    // The application as parent deletes this object, and as the filtered object shows it the
    // events of other widgets too.
    explicit PageWatch(std::filesystem::path file) : QObject(qApp), file_(std::move(file)) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* page = static_cast<QWidget*>(watched);
        // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent.
        auto* tabs = page->parentWidget() ? qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()) : nullptr;
        if (tabs && tabs->window()->windowTitle() == QStringLiteral("Customize") &&
            tabs->tabText(tabs->indexOf(page)) == QStringLiteral("Other"))
            settings::PrivateProfile(file_).getString(kPlanted, "OnAPage");
        // False lets the event go on to its widget.
        return false;
    }

private:
    std::filesystem::path file_;
};

}  // namespace

void armPlantedLaterReads(const std::filesystem::path& file) {
    // The path is captured by copy, since the caller's reference may be gone when the timer fires.
    QTimer::singleShot(2500, qApp, [file] {
        volatile int divisor = settings::PrivateProfile(file).getInt(kPlanted, "Late", 1);
        volatile int quotient = 1000 / divisor;
        (void)quotient;
    });
    new PageWatch(file);
}

}  // namespace qel::host::test
