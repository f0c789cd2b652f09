// A window kind: the frame and view classes that make one of its windows on
// the one document, and the window id, the menu command that opens the kind.
// Classes are named by their Qt meta-objects; a frame class derives from
// QMdiSubWindow (normally CVqbCoreWnd), a view class from QWidget and
// CVqbDocView, and both have a Q_INVOKABLE constructor callable without
// arguments, which is how the application makes them.
#pragma once

#include "platform/portable_types.h"

struct QMetaObject;

class QEL_EXPORT CVqbDocTemplate {
public:
    CVqbDocTemplate(unsigned resourceId, const QMetaObject* documentClass, const QMetaObject* frameClass,
                    const QMetaObject* viewClass);
    virtual ~CVqbDocTemplate();
    CVqbDocTemplate(const CVqbDocTemplate&) = delete;
    CVqbDocTemplate& operator=(const CVqbDocTemplate&) = delete;

    // The command id a window made from the template takes over.
    void SetWinID(long id) { m_nWinID = id; }
    long GetWinID() const { return m_nWinID; }

    unsigned GetResourceID() const { return resourceId_; }
    const QMetaObject* GetDocumentClass() const { return documentClass_; }
    const QMetaObject* GetFrameClass() const { return frameClass_; }
    const QMetaObject* GetViewClass() const { return viewClass_; }

private:
    unsigned resourceId_;
    const QMetaObject* documentClass_;
    const QMetaObject* frameClass_;
    const QMetaObject* viewClass_;
    long m_nWinID = 0;
};
