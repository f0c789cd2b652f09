/*
 * Stores the constructor's values as given; the meta-objects are pointed to, not owned, and the
 * window id stays 0 until SetWinID.
 */
#include "host/frame/templates/vqb_doc_template.h"

CVqbDocTemplate::CVqbDocTemplate(unsigned resourceId, const QMetaObject* documentClass,
                                 const QMetaObject* frameClass, const QMetaObject* viewClass)
    : resourceId_(resourceId), documentClass_(documentClass), frameClass_(frameClass), viewClass_(viewClass) {}

CVqbDocTemplate::~CVqbDocTemplate() = default;
