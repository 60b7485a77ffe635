#include "platform/script/LuaApi.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/ClassRegistry.h"
#include "platform/reflect/EnumInfo.h"

namespace tessary {
namespace {

std::string EnumName(const EnumInfo& e) {
    return e.scope() ? "native." + e.scope()->name() + "." + e.name() : "native." + e.name();
}

std::string LuaType(const TypeDesc& type) {
    switch (type.kind) {
        case TypeKind::Void:
            return "nil";
        case TypeKind::Bool:
            return "boolean";
        case TypeKind::Int8:
        case TypeKind::Int16:
        case TypeKind::Int32:
        case TypeKind::Int64:
        case TypeKind::UInt8:
        case TypeKind::UInt16:
        case TypeKind::UInt32:
        case TypeKind::UInt64:
            return "integer";
        case TypeKind::Float:
        case TypeKind::Double:
            return "number";
        case TypeKind::String:
        case TypeKind::CString:
        case TypeKind::Bytes:
            return "string";
        case TypeKind::Enum: {
            const EnumInfo* e = type.Enum();
            return e ? EnumName(*e) : "integer";
        }
        case TypeKind::Value: {
            const ClassInfo* c = type.Class();
            return c ? "native." + c->name() : "any";
        }
        case TypeKind::Object:
        case TypeKind::Handle:
        case TypeKind::Shared: {
            const ClassInfo* c = type.Class();
            if (!c) return "any";
            return "native." + c->name() + (type.nonNull ? "" : "?");
        }
        case TypeKind::List:
            return LuaType(*type.element) + "[]";
        case TypeKind::Map:
            return "table<string, " + LuaType(*type.element) + ">";
        case TypeKind::LuaFunction:
            return "function?";
        case TypeKind::LuaTable:
            return "table?";
        case TypeKind::LuaValue:
            return "any";
    }
    return "any";
}

void WriteDoc(std::ostream& out, std::string_view doc) {
    if (doc.empty()) return;
    std::size_t start = 0;
    while (start <= doc.size()) {
        const std::size_t end = doc.find('\n', start);
        out << "--- "
            << doc.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)
            << "\n";
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::string ParamName(const MethodInfo& m, std::size_t i) {
    if (i < m.paramNames.size() && !m.paramNames[i].empty()) return m.paramNames[i];
    return "arg" + std::to_string(i + 1);
}

std::string FunType(const MethodInfo& m, const std::string* selfType) {
    std::string out = "fun(";
    bool first = true;
    if (selfType) {
        out += "self: " + *selfType;
        first = false;
    }
    for (std::size_t i = 0; i < m.params.size(); ++i) {
        if (!first) out += ", ";
        first = false;
        out += ParamName(m, i) + ": " + LuaType(*m.params[i]);
    }
    out += ")";
    if (m.result->kind != TypeKind::Void) out += ": " + LuaType(*m.result);
    return out;
}

// A raw function: its declared parameter and result types.
void WriteRawFunction(std::ostream& out, const std::string& owner, const MethodGroup& g) {
    const MethodInfo& m = g.overloads.front();
    WriteDoc(out, m.doc.empty() ? g.doc : m.doc);
    for (std::size_t i = 0; i < m.rawParamTypes.size(); ++i) {
        out << "---@param " << ParamName(m, i) << " " << m.rawParamTypes[i] << "\n";
    }
    for (const std::string& r : m.rawResultTypes) out << "---@return " << r << "\n";
    out << "function " << owner << "." << g.name << "(";
    for (std::size_t i = 0; i < m.rawParamTypes.size(); ++i) out << (i ? ", " : "") << ParamName(m, i);
    out << ") end\n\n";
}

void WriteFunction(std::ostream& out, const std::string& owner, const MethodGroup& g, bool instance) {
    if (g.raw) {
        WriteRawFunction(out, owner, g);
        return;
    }
    const MethodInfo& first = g.overloads.front();
    const std::string selfType = owner;
    WriteDoc(out, first.doc.empty() ? g.doc : first.doc);
    for (std::size_t i = 0; i < first.params.size(); ++i) {
        out << "---@param " << ParamName(first, i) << " " << LuaType(*first.params[i]) << "\n";
    }
    if (first.result->kind != TypeKind::Void) out << "---@return " << LuaType(*first.result) << "\n";
    for (std::size_t k = 1; k < g.overloads.size(); ++k) {
        out << "---@overload " << FunType(g.overloads[k], instance ? &selfType : nullptr) << "\n";
    }
    out << "function " << owner << (instance ? ":" : ".") << g.name << "(";
    for (std::size_t i = 0; i < first.params.size(); ++i) out << (i ? ", " : "") << ParamName(first, i);
    out << ") end\n\n";
}

bool IsLuaIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char ch : name) {
        const bool ok =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) return false;
    }
    return true;
}

void WriteEnum(std::ostream& out, const EnumInfo& e) {
    WriteDoc(out, e.doc());
    out << "---@enum " << EnumName(e) << "\n" << EnumName(e) << " = {\n";
    for (const auto& [name, value] : e.values()) {
        // Member names that are not Lua identifiers (Chinese ones, say) are written as string keys.
        if (IsLuaIdentifier(name)) {
            out << "    " << name << " = " << value << ",\n";
        } else {
            out << "    [\"" << name << "\"] = " << value << ",\n";
        }
    }
    out << "}\n\n";
}

const char* OperatorName(std::string_view event) {
    if (event == "__add") return "add";
    if (event == "__sub") return "sub";
    if (event == "__mul") return "mul";
    if (event == "__div") return "div";
    if (event == "__mod") return "mod";
    if (event == "__pow") return "pow";
    if (event == "__idiv") return "idiv";
    if (event == "__unm") return "unm";
    if (event == "__concat") return "concat";
    if (event == "__len") return "len";
    return nullptr;
}

void WriteClass(std::ostream& out, const ClassInfo& cls) {
    const std::string name = "native." + cls.name();
    WriteDoc(out, cls.doc());
    out << "---@class " << name;
    if (const ClassInfo* base = cls.base()) out << " : native." << base->name();
    out << "\n";
    for (const auto& p : cls.properties()) {
        if (!p->Has(kUsageScript)) continue;
        out << "---@field " << p->name << " " << LuaType(*p->type);
        std::string doc = p->doc;
        if (p->readOnly) doc = doc.empty() ? "(read-only)" : doc + " (read-only)";
        if (!doc.empty()) out << " " << doc;
        out << "\n";
    }
    for (const auto& p : cls.staticProperties()) {
        if (!p->Has(kUsageScript)) continue;
        out << "---@field " << p->name << " " << LuaType(*p->type) << " (static)";
        if (!p->doc.empty()) out << " " << p->doc;
        out << "\n";
    }
    for (const auto& g : cls.operators()) {
        const char* op = OperatorName(g->name);
        if (!op) continue;
        for (const MethodInfo& m : g->overloads) {
            // Only the forms whose left operand is this class describe `self <op> x`.
            if (m.params.empty() || m.params[0]->Class() != &cls) continue;
            out << "---@operator " << op;
            if (m.params.size() == 2 && g->name != "__unm") out << "(" << LuaType(*m.params[1]) << ")";
            out << ": " << LuaType(*m.result) << "\n";
        }
    }
    if (const MethodGroup* ctors = cls.constructors()) {
        for (const MethodInfo& m : ctors->overloads) {
            std::string fun = FunType(m, nullptr);
            // Constructors are called on the class table: `native.X(...)` returns an X.
            out << "---@overload " << fun.substr(0, fun.rfind(')') + 1) << ": " << name << "\n";
        }
    }
    out << name << " = {}\n\n";
    for (const EnumInfo* e : cls.enums()) WriteEnum(out, *e);
    for (const auto& g : cls.staticMethods()) {
        if (g->usage & kUsageScript) WriteFunction(out, name, *g, false);
    }
    for (const auto& g : cls.methods()) {
        if (g->usage & kUsageScript) WriteFunction(out, name, *g, true);
    }
}

}  // namespace

void EmitLuaApi(std::ostream& out) {
    const ClassRegistry& registry = ClassRegistry::Instance();
    out << "---@meta\n-- Generated from the native class registry. Do not edit.\n\n";
    out << "---@class native\nnative = {}\n\n";
    out << "--- True for nil and for destroyed engine objects.\n---@param obj any\n---@return boolean\n"
           "function native.IsNull(obj) end\n\n";
    // Group tables of dotted class names ("native.PatchEventDefine"), each declared once before use
    // (dotted enumerations such as "native.LittleGame.AssetType" live in them too).
    std::set<std::string> groups;
    for (const ClassInfo* cls : registry.Classes()) {
        const std::string& name = cls->name();
        for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
            const std::string group = name.substr(0, dot);
            if (registry.FindClass(group) || !groups.insert(group).second) continue;
            out << "native." << group << " = {}\n\n";
        }
    }
    for (const EnumInfo* e : registry.Enums()) {
        if (!e->scope()) WriteEnum(out, *e);
    }
    for (const ClassInfo* cls : registry.Classes()) WriteClass(out, *cls);
}

}  // namespace tessary
