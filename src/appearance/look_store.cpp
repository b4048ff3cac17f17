/*
 * Turns looks into compact JSON and back. Writing goes through small helpers that each emit a key
 * and a value, and writeLook lays out every field of a Look in one fixed order. Reading never
 * fails. sanitize starts from the built-in theme named by the stored id. It overwrites a field
 * only when the stored value has the right JSON type and passes its check, so each bad field falls
 * back on its own. The saved-looks functions wrap the same two steps in a JSON array capped at
 * MaxSavedLooks.
 */
#include "appearance/look_store.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>

#include "appearance/colors.h"
#include "appearance/themes.h"

namespace cellora {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
using Json = rapidjson::Value;

void key(Writer& w, const char* name) {
    w.Key(name);
}

void text(Writer& w, const char* name, const QString& value) {
    key(w, name);
    // The length is passed along with the bytes, so rapidjson does not scan for the end and a
    // string holding a NUL character is written whole.
    const QByteArray utf8 = value.toUtf8();
    w.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
}

void number(Writer& w, const char* name, double value) {
    key(w, name);
    w.Double(value);
}

void flag(Writer& w, const char* name, bool value) {
    key(w, name);
    w.Bool(value);
}

void gradient(Writer& w, const char* name, const Gradient& g) {
    key(w, name);
    w.StartObject();
    flag(w, "on", g.on);
    text(w, "to", g.to);
    number(w, "angle", g.angle);
    w.EndObject();
}

// Returns null for a missing member and for any value that is not an object, so the readers below
// can be handed arrays, numbers or null without checking first.
const Json* member(const Json& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::optional<QString> textOf(const Json& object, const char* name) {
    const Json* v = member(object, name);
    if (!v || !v->IsString()) return std::nullopt;
    return QString::fromUtf8(v->GetString(), int(v->GetStringLength()));
}

std::optional<QString> colorOf(const Json& object, const char* name) {
    auto t = textOf(object, name);
    // Stored colours are lowercased, so "#ABCDEF" is read back as "#abcdef". Text that fails
    // isHexColor counts as missing.
    if (t && isHexColor(*t)) return t->toLower();
    return std::nullopt;
}

std::optional<double> numberOf(const Json& object, const char* name) {
    const Json* v = member(object, name);
    if (!v || !v->IsNumber()) return std::nullopt;
    const double d = v->GetDouble();
    // NaN and infinities are refused here, so they never reach std::clamp and fall back like a
    // missing number.
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<bool> flagOf(const Json& object, const char* name) {
    const Json* v = member(object, name);
    if (!v || !v->IsBool()) return std::nullopt;
    return v->GetBool();
}

// A number within its limits; a missing one takes the default of a new look.
double clamped(const Json& object, const char* name, double lo, double hi, double fallback) {
    const auto v = numberOf(object, name);
    // Example: a stored sheetAlpha of 5 becomes 15 and one of 250 becomes 100. A string "80" is
    // not a number, so it becomes 100.
    return v ? std::clamp(*v, lo, hi) : fallback;
}

QString cut40(const QString& s) {
    return s.left(40);
}

void readGradient(const Json& v, const char* name, Gradient& g) {
    const Json* o = member(v, name);
    // A missing or non-object gradient leaves the base theme's gradient untouched. Inside it, each
    // of the three fields is replaced only when valid.
    if (!o || !o->IsObject()) return;
    if (auto on = flagOf(*o, "on")) g.on = *on;
    if (auto to = colorOf(*o, "to")) g.to = *to;
    if (auto angle = numberOf(*o, "angle")) g.angle = std::clamp(*angle, 0.0, 360.0);
}

Look sanitize(const Json& v) {
    const auto id = textOf(v, "id");
    // The base theme: an id that names no built-in theme, or no id at all, gives the classic one.
    // Its values then stand in for every field that is missing or bad.
    Look look = builtinLook(id ? *id : QStringLiteral("classic"));
    // A value that is not an object, such as an array entry that is a number, comes back as the
    // base theme unchanged, with its own id and name.
    if (!v.IsObject()) return look;
    // The id is kept even when it names no built-in theme. It is cut to 40 characters only after
    // the base lookup has used it whole.
    look.id = id ? cut40(*id) : QStringLiteral("custom");
    const auto name = textOf(v, "name");
    look.name = name ? cut40(*name) : QStringLiteral("Custom");
    if (const Json* c = member(v, "c")) {
        // Roles are matched by their ids from paletteRoles, so a key unknown to that table is
        // ignored and a missing or bad role keeps the base theme's colour.
        for (const PaletteRole& role : paletteRoles()) {
            if (auto color = colorOf(*c, role.id)) look.c.*role.field = *color;
        }
    }
    readGradient(v, "barGrad", look.barGrad);
    readGradient(v, "ribbonGrad", look.ribbonGrad);
    if (const Json* w = member(v, "wall"); w && w->IsObject()) {
        if (auto mode = textOf(*w, "mode");
            mode && (*mode == u"none" || *mode == u"gradient" || *mode == u"image"))
            look.wall.mode = *mode;
        if (auto a = colorOf(*w, "a")) look.wall.a = *a;
        if (auto b = colorOf(*w, "b")) look.wall.b = *b;
        if (auto angle = numberOf(*w, "angle")) look.wall.angle = std::clamp(*angle, 0.0, 360.0);
        // Unlike the other wallpaper fields, radial does not keep the base value: a missing flag
        // means a linear wallpaper.
        look.wall.radial = flagOf(*w, "radial").value_or(false);
    }
    // Texture and animation start from a fresh spec's defaults, not from the base theme. A stored
    // look with no texture object gets id "none", strength 40 and scale 100 even if its base theme
    // uses paper.
    const TextureSpec texture;
    const Json* t = member(v, "texture");
    // An empty object stands in for a missing section, so the same reads below give their
    // fallbacks.
    const Json empty(rapidjson::kObjectType);
    const Json& tex = t && t->IsObject() ? *t : empty;
    // Any string is accepted as the texture id; findTexture gives null for one outside its list.
    look.texture.id = textOf(tex, "id").value_or(QStringLiteral("none"));
    look.texture.strength = clamped(tex, "strength", 0, 100, texture.strength);
    look.texture.scale = clamped(tex, "scale", 50, 250, texture.scale);
    const AnimSpec anim;
    const Json* a = member(v, "anim");
    const Json& an = a && a->IsObject() ? *a : empty;
    look.anim.id = textOf(an, "id").value_or(QStringLiteral("none"));
    look.anim.speed = clamped(an, "speed", 25, 250, anim.speed);
    look.anim.amount = clamped(an, "amount", 25, 150, anim.amount);
    const QString quality = textOf(an, "quality").value_or(QString());
    // Only the three known qualities survive. Anything else, including a missing quality, becomes
    // "balanced".
    look.anim.quality = quality == u"eco" || quality == u"smooth" || quality == u"balanced"
                            ? quality
                            : QStringLiteral("balanced");
    look.anim.pauseUnfocused = flagOf(an, "pauseUnfocused").value_or(true);
    const Look defaults;
    look.sheetAlpha = clamped(v, "sheetAlpha", 15, 100, defaults.sheetAlpha);
    look.uiAlpha = clamped(v, "uiAlpha", 30, 100, defaults.uiAlpha);
    look.fontSize = clamped(v, "fontSize", 11, 14, defaults.fontSize);
    look.radius = clamped(v, "radius", 0, 12, defaults.radius);
    const QString font = textOf(v, "font").value_or(QString());
    bool known = false;
    // The stored font must match one of interfaceFonts' ids exactly. Otherwise "segoe" is used,
    // whatever the base theme's font was.
    for (const InterfaceFont& f : interfaceFonts()) known = known || font == QLatin1String(f.id);
    look.font = known ? font : QStringLiteral("segoe");
    look.motion = flagOf(v, "motion").value_or(true);
    return look;
}

// Every field is written, even at its default. c, barGrad, ribbonGrad, wall, texture and anim are
// nested objects, as sanitize expects, and the rest sit at the top level.
void writeLook(Writer& w, const Look& look) {
    w.StartObject();
    text(w, "id", look.id);
    text(w, "name", look.name);
    key(w, "c");
    w.StartObject();
    for (const PaletteRole& role : paletteRoles()) text(w, role.id, look.c.*role.field);
    w.EndObject();
    gradient(w, "barGrad", look.barGrad);
    gradient(w, "ribbonGrad", look.ribbonGrad);
    key(w, "wall");
    w.StartObject();
    text(w, "mode", look.wall.mode);
    text(w, "a", look.wall.a);
    text(w, "b", look.wall.b);
    number(w, "angle", look.wall.angle);
    flag(w, "radial", look.wall.radial);
    w.EndObject();
    key(w, "texture");
    w.StartObject();
    text(w, "id", look.texture.id);
    number(w, "strength", look.texture.strength);
    number(w, "scale", look.texture.scale);
    w.EndObject();
    key(w, "anim");
    w.StartObject();
    text(w, "id", look.anim.id);
    number(w, "speed", look.anim.speed);
    number(w, "amount", look.anim.amount);
    text(w, "quality", look.anim.quality);
    flag(w, "pauseUnfocused", look.anim.pauseUnfocused);
    w.EndObject();
    number(w, "sheetAlpha", look.sheetAlpha);
    number(w, "uiAlpha", look.uiAlpha);
    text(w, "font", look.font);
    number(w, "fontSize", look.fontSize);
    number(w, "radius", look.radius);
    flag(w, "motion", look.motion);
    w.EndObject();
}

}  // namespace

std::string lookToJson(const Look& look) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    writeLook(w, look);
    return {buffer.GetString(), buffer.GetSize()};
}

Look sanitizeLook(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    // Only unparsable text gives classic here. Valid JSON that is not an object goes through
    // sanitize, which also ends at classic.
    if (doc.HasParseError()) return builtinLook(QStringLiteral("classic"));
    return sanitize(doc);
}

std::vector<Look> savedLooksFromJson(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    std::vector<Look> out;
    // Anything but a parsable array gives an empty list rather than an error.
    if (doc.HasParseError() || !doc.IsArray()) return out;
    for (const Json& v : doc.GetArray()) {
        // Entries past the fortieth are dropped. A non-object entry still counts toward the cap
        // and becomes the classic look.
        if (int(out.size()) >= MaxSavedLooks) break;
        out.push_back(sanitize(v));
    }
    return out;
}

std::string savedLooksToJson(const std::vector<Look>& looks) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartArray();
    // Writing obeys the same cap, so a longer vector keeps only its first 40 looks.
    for (std::size_t i = 0; i < looks.size() && int(i) < MaxSavedLooks; ++i) writeLook(w, looks[i]);
    w.EndArray();
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace cellora
