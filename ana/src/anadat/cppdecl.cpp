#include "ana/cppdecl.h"

namespace {

const char* sfd_word(int value) {
    switch (value) {
    case 2: return "register ";
    case 4: return "static ";
    case 8: return "extern ";
    case 16: return "mutable ";
    case 32: return "inline ";
    case 64: return "virtual ";
    case 128: return "explicit ";
    case 256: return "typedef ";
    case 512: return "friend ";
    default: return "";
    }
}

}  // namespace

gString gCppSFDSpec::text() const { return sfd_word(value_); }

void gCppSFDSpec::append_text(std::string& out) const { out += sfd_word(value_); }

gString cpp_decl_text(const gCppDecl& decl) {
    gString text;
    for (const cRef<gCppDeclElem>& e : decl.elements()) {
        e->append_text(text);
        text += ' ';
    }
    return text;
}

void cpp_split_declarators(gCppDecl& decl) {
    bool last_of_group = true;
    auto& elems = decl.elements();
    for (auto it = elems.rbegin(); it != elems.rend(); ++it) {
        gCppDeclElem& e = **it;
        if (e.candidate) {
            e.candidate = last_of_group;
            last_of_group = false;
        } else if (e.is_separator()) {
            last_of_group = true;
        }
    }
    for (const cRef<gCppDeclElem>& e : elems) {
        if (e->candidate) {
            decl.declarators().push_back(cRef<gCppDcltor>(static_cast<gCppDcltor&>(*e)));
        } else if (!e->is_separator()) {
            e->append_text(decl.spec_text());
            decl.spec_text() += ' ';
        }
    }
}
