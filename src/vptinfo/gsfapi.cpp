#include "vptinfo/gsfapi.h"

#include <dlfcn.h>
#include <mutex>

namespace ludora {

namespace {

struct Loaded {
    GsfApi api{};
    bool ok = false;
    QString why;
};

template <typename F> bool resolve(void* library, const char* symbol, F* to, QString* missing)
{
    // dlsym on libgsf's handle also finds the functions of GObject and GLib,
    // which libgsf depends on.
    *to = reinterpret_cast<F>(dlsym(library, symbol));
    if (!*to && missing->isEmpty())
        *missing = QString::fromLatin1(symbol);
    return *to != nullptr;
}

Loaded load()
{
    Loaded l;
    void* library = dlopen(GsfLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        l.why = QStringLiteral("table files cannot be read: %1 could not be loaded (Debian package libgsf-1-114): %2")
                    .arg(QString::fromLatin1(GsfLibraryName), QString::fromLocal8Bit(dlerror()));
        return l;
    }
    GsfApi& a = l.api;
    QString missing;
    resolve(library, "gsf_init", &a.init, &missing);
    resolve(library, "gsf_input_get_type", &a.inputType, &missing);
    resolve(library, "gsf_infile_get_type", &a.infileType, &missing);
    resolve(library, "gsf_infile_msole_new", &a.msoleNew, &missing);
    resolve(library, "gsf_input_memory_new", &a.memoryNew, &missing);
    resolve(library, "gsf_infile_num_children", &a.numChildren, &missing);
    resolve(library, "gsf_infile_child_by_name", &a.childByName, &missing);
    resolve(library, "gsf_infile_child_by_index", &a.childByIndex, &missing);
    resolve(library, "gsf_infile_name_by_index", &a.nameByIndex, &missing);
    resolve(library, "gsf_input_size", &a.size, &missing);
    resolve(library, "gsf_input_read", &a.read, &missing);
    resolve(library, "gsf_input_name", &a.name, &missing);
    resolve(library, "gsf_input_set_size", &a.setSize, &missing);
    resolve(library, "gsf_input_set_name", &a.setName, &missing);
    resolve(library, "g_object_new", &a.objectNew, &missing);
    resolve(library, "g_object_unref", &a.objectUnref, &missing);
    resolve(library, "g_type_check_instance_is_a", &a.instanceIsA, &missing);
    resolve(library, "g_type_register_static_simple", &a.registerStaticSimple, &missing);
    resolve(library, "g_type_class_peek_parent", &a.classPeekParent, &missing);
    resolve(library, "g_log_set_handler", &a.logSetHandler, &missing);
    resolve(library, "g_clear_error", &a.clearError, &missing);
    resolve(library, "g_malloc", &a.malloc, &missing);
    resolve(library, "g_free", &a.free, &missing);
    if (!missing.isEmpty()) {
        l.why = QStringLiteral("table files cannot be read: %1 has no %2")
                    .arg(QString::fromLatin1(GsfLibraryName), missing);
        return l; // the library stays loaded: unloading GObject types is unsafe
    }
    a.init();
    // A damaged table file makes libgsf complain on standard error block by
    // block; the reader absorbs those failures, so the complaints go too.
    // (Parts of libgsf log without a domain; nothing else here does.)
    const auto quiet = GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE);
    for (const char* domain : {"libgsf:msole", "libgsf", static_cast<const char*>(nullptr)})
        a.logSetHandler(
            domain, quiet, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    l.ok = true;
    return l;
}

} // namespace

const GsfApi* gsfApi(QString* why)
{
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] {
        loaded = load();
        if (!loaded.ok)
            qWarning("ludora: %s", qPrintable(loaded.why));
    });
    if (!loaded.ok && why)
        *why = loaded.why;
    return loaded.ok ? &loaded.api : nullptr;
}

} // namespace ludora
