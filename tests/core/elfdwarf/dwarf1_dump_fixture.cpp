/*
 * Prints the loaded types, functions and variables as one text, so that the results of loads can
 * be compared as strings. dumpDatabase() walks the ids from 0 to the given last one and asks the
 * three lookups of RefDebugInfo for each; an id that none of them knows leaves no line. The
 * helpers write into the same stream and so share its hexadecimal setting.
 */
#include <sstream>

#include "dwarf1_load.h"

namespace qel::test::dwarf1 {

namespace {

// Streaming a null character pointer is undefined, so a missing name gets a visible placeholder.
const char* text(const char* s) { return s ? s : "(null)"; }

// A null list and an empty one print alike, as nothing.
void dumpLocation(std::ostringstream& out, const CVLocationList* steps) {
    if (!steps) return;
    for (const CVLocation* step : *steps)
        out << " [" << step->GetOp() << ' ' << step->GetOperand1() << ' ' << step->GetOperand2() << ' '
            << step->GetOperandCount() << ']';
}

void dumpVariable(std::ostringstream& out, const CVVariable& v) {
    out << text(v.GetName()) << " type=" << v.GetType() << " acc=" << v.GetAccessibility()
        << " ext=" << v.IsExternal() << " parent=" << v.GetParentType() << " bits=" << v.IsBitField() << '/'
        << v.GetBitOffset() << '/' << v.GetBitSize() << " const=" << v.GetConstValue();
    dumpLocation(out, v.GetLocation());
}

}  // namespace

std::string dumpDatabase(std::uint32_t last) {
    std::ostringstream out;
    // The setting stays on the stream, so ids, sizes and addresses all come out in hexadecimal: id
    // 16 prints as 10.
    out << std::hex;
    for (std::uint32_t id = 0; id <= last; ++id) {
        // The three lookups are independent tests, not alternatives, so an id known to more than
        // one of them gets a line from each, in the order type, function, variable.
        if (const CVType* t = RefDebugInfo::ID2Type(id)) {
            out << "type " << id << ' ' << text(t->GetName()) << " kind=" << t->GetKind() << " size=" << t->GetSize()
                << " ref=" << t->GetRefType() << " stride=" << t->GetStride() << " ret=" << t->GetReturnType()
                << " class=" << t->GetMemberClass() << " parent=" << t->GetParentType() << " signed=" << t->IsSigned();
            if (const CVVariableList* members = t->GetMembers())
                for (const CVVariable* m : *members) out << " member:" << text(m->GetName());
            if (const CVInheritInfoList* bases = t->GetBaseClasses())
                for (const CVInheritInfo* b : *bases) {
                    out << " base:" << b->GetBaseType() << '/' << b->GetAccessibility() << '/' << b->GetVirtuality();
                    dumpLocation(out, b->GetLocation());
                }
            // Member functions and member types are printed as counts only, so a difference inside
            // these maps does not show on this line.
            if (const CVNameIdMap* functions = t->GetMemberFunctions())
                out << " functions:" << functions->size();
            if (const CVNameIdMap* types = t->GetMemberTypes()) out << " types:" << types->size();
            out << '\n';
        }
        if (const CVFunction* f = RefDebugInfo::ID2Func(id)) {
            out << "func " << id << ' ' << text(f->GetName()) << ' ' << f->GetLowAddr() << ".." << f->GetHighAddr()
                << " ret=" << f->GetReturnType() << " class=" << f->GetClassType() << " acc=" << f->GetAccessibility()
                << " ext=" << f->IsExternal() << " start=" << f->GetStartScope() << " params:";
            for (const CVVariable* p : *f->GetParameters()) out << ' ' << text(p->GetName());
            out << '\n';
        }
        if (const CVVariable* v = RefDebugInfo::ID2Vari(id)) {
            out << "vari " << id << ' ';
            dumpVariable(out, *v);
            out << '\n';
        }
    }
    return out.str();
}

}  // namespace qel::test::dwarf1
