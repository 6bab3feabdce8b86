// Icon spacing and wallpaper through the desktop's own GSettings keys. A desktop whose schema is not
// installed is left alone; every export returns 0 whatever the desktop answers.
#include "picutil.h"

#include <gio/gio.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace {

struct SettingsUnref {
    void operator()(GSettings* s) const { g_object_unref(s); }
};
using Settings = std::unique_ptr<GSettings, SettingsUnref>;

// Opens a schema only when it is installed and has every key we need with the type we write; GSettings
// aborts the process for a missing schema and refuses a value of another type.
Settings openSchema(const char* id, std::initializer_list<const char*> keys, const GVariantType* type) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    if (!schema)
        return nullptr;
    bool complete = true;
    for (const char* key : keys) {
        complete = complete && g_settings_schema_has_key(schema, key);
        if (complete) {
            GSettingsSchemaKey* k = g_settings_schema_get_key(schema, key);
            complete = g_variant_type_equal(g_settings_schema_key_get_value_type(k), type);
            g_settings_schema_key_unref(k);
        }
    }
    Settings settings(complete ? g_settings_new_full(schema, nullptr, nullptr) : nullptr);
    g_settings_schema_unref(schema);
    return settings;
}

// --- Icon spacing ---------------------------------------------------------------------------------------
//
// Nemo's desktop (Cinnamon) is the one Linux desktop with an icon spacing setting: a factor on its default
// grid for each direction. The default spacing of 75 pixels (32-pixel icons with gaps of 43) maps to 1.0.

constexpr const char* spacingSchema = "org.nemo.desktop";
constexpr const char* spacingKeys[2] = {"horizontal-grid-adjust", "vertical-grid-adjust"};
constexpr double defaultSpacing = 75.0;

std::mutex spacingMutex;
// The desktop's own factors, so that a restore puts back exactly what was there.
bool spacingSaved = false;
double savedFactors[2] = {1.0, 1.0};

Settings openSpacing() {
    return openSchema(spacingSchema, {spacingKeys[0], spacingKeys[1]}, G_VARIANT_TYPE_DOUBLE);
}

// Clamps a factor into the key's declared range, as the desktop refuses values outside it.
double clampToRange(GSettings* settings, const char* key, double value) {
    GSettingsSchema* schema = nullptr;
    g_object_get(settings, "settings-schema", &schema, nullptr);
    GSettingsSchemaKey* k = g_settings_schema_get_key(schema, key);
    GVariant* range = g_settings_schema_key_get_range(k);
    const gchar* type = nullptr;
    GVariant* detail = nullptr;
    g_variant_get(range, "(&sv)", &type, &detail);
    if (g_strcmp0(type, "range") == 0) {
        double lo = 0, hi = 0;
        g_variant_get(detail, "(dd)", &lo, &hi);
        value = std::clamp(value, lo, hi);
    }
    g_variant_unref(detail);
    g_variant_unref(range);
    g_settings_schema_key_unref(k);
    g_settings_schema_unref(schema);
    return value;
}

void writeFactors(const double factors[2]) {
    Settings settings = openSpacing();
    if (!settings)
        return;
    for (int i = 0; i < 2; ++i)
        g_settings_set_double(settings.get(), spacingKeys[i],
                              clampToRange(settings.get(), spacingKeys[i], factors[i]));
    g_settings_sync();
}

// --- Wallpaper ------------------------------------------------------------------------------------------

// The wallpaper keys of the desktops that keep it in GSettings: GNOME (with its separate dark-style key),
// Cinnamon and MATE. The first two take a URI, MATE a file name.
struct WallpaperKey {
    const char* schema;
    const char* key;
    bool uri;
};
constexpr WallpaperKey wallpaperKeys[] = {
    {"org.gnome.desktop.background", "picture-uri", true},
    {"org.gnome.desktop.background", "picture-uri-dark", true},
    {"org.cinnamon.desktop.background", "picture-uri", true},
    {"org.mate.background", "picture-filename", false},
};

} // namespace

extern "C" PICUTIL_API int SaveIconSpacing(void) {
    std::lock_guard lock(spacingMutex);
    Settings settings = openSpacing();
    if (!settings)
        return 0;
    for (int i = 0; i < 2; ++i)
        savedFactors[i] = g_settings_get_double(settings.get(), spacingKeys[i]);
    spacingSaved = true;
    return 0;
}

extern "C" PICUTIL_API int SetIconSpacing(int32_t horizontalGap, int32_t verticalGap) {
    std::lock_guard lock(spacingMutex);
    // In 64 bits, so that gaps near the 32-bit limits cannot overflow; the range clamp does the rest.
    const double factors[2] = {(int64_t(horizontalGap) + 32) / defaultSpacing,
                               (int64_t(verticalGap) + 32) / defaultSpacing};
    writeFactors(factors);
    return 0;
}

extern "C" PICUTIL_API int RestoreIconSpacing(void) {
    std::lock_guard lock(spacingMutex);
    // Before any save there is nothing to go back to.
    if (spacingSaved)
        writeFactors(savedFactors);
    return 0;
}

extern "C" PICUTIL_API int SetDesktopWallPaper(const char* bitmapPath) {
    if (!bitmapPath || !g_file_test(bitmapPath, G_FILE_TEST_IS_REGULAR))
        return 0;
    // The desktop reads the setting from its own process, so the path must not depend on our directory.
    char* absolute = g_canonicalize_filename(bitmapPath, nullptr);
    char* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    bool changed = false;
    for (const WallpaperKey& w : wallpaperKeys) {
        Settings settings = openSchema(w.schema, {w.key}, G_VARIANT_TYPE_STRING);
        const char* value = w.uri ? uri : absolute;
        if (settings && value)
            changed = g_settings_set_string(settings.get(), w.key, value) || changed;
    }
    if (changed)
        g_settings_sync();
    g_free(uri);
    g_free(absolute);
    return 0;
}
