// Where an RTOS window's view keeps its settings in the profile: the
// section and key its frame names when the view opens, and the one save
// when the window closes.
#pragma once

#include <QString>

#include <functional>
#include <string>

class CVqbCoreWnd;

namespace qel::rtos {

class ViewSettingsPlace {
public:
    using Save = std::function<void(const QString& section, const QString& key)>;

    // A view opened while a saved session resumes reads that session's
    // settings; any other reads the window's own.
    void Choose(CVqbCoreWnd& frame);
    bool IsSet() const { return !section_.isEmpty(); }
    const QString& Section() const { return section_; }
    const QString& Key() const { return key_; }
    // The view's layout text stored under the key's "View" entry.
    std::string ReadView() const;
    // Runs save once in the view's life, for the window's own place and,
    // when the program quits outside a start-up session, for the start-up
    // session's place too. Nothing happens without a frame or a place.
    void SaveOnce(CVqbCoreWnd* frame, const Save& save);

private:
    QString section_;
    QString key_;
    bool saved_ = false;
};

void writeViewText(const QString& section, const QString& key, const std::string& text);

}  // namespace qel::rtos
