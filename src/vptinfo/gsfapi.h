#pragma once

#include <QString>

// libgsf's types only: every call goes through gsfApi(), which loads the library.
#include <gsf/gsf-input-impl.h>
#include <gsf/gsf.h>

namespace ludora {

// libgsf reads table files. It is loaded the first time a table file is read, so
// that the commands that never read one start without it (and without GObject,
// which it brings): this table holds the functions the reader calls, libgsf's and
// those of the GLib objects it is made of. Use these, never the functions of the
// headers, or the commands load libgsf at start again.
struct GsfApi {
    decltype(&::gsf_init) init;
    decltype(&::gsf_input_get_type) inputType;
    decltype(&::gsf_infile_get_type) infileType;
    decltype(&::gsf_infile_msole_new) msoleNew;
    decltype(&::gsf_input_memory_new) memoryNew;
    decltype(&::gsf_infile_num_children) numChildren;
    decltype(&::gsf_infile_child_by_name) childByName;
    decltype(&::gsf_infile_child_by_index) childByIndex;
    decltype(&::gsf_infile_name_by_index) nameByIndex;
    decltype(&::gsf_input_size) size;
    decltype(&::gsf_input_read) read;
    decltype(&::gsf_input_name) name;
    decltype(&::gsf_input_set_size) setSize;
    decltype(&::gsf_input_set_name) setName;

    decltype(&::g_object_new) objectNew;
    decltype(&::g_object_unref) objectUnref;
    decltype(&::g_type_check_instance_is_a) instanceIsA;
    decltype(&::g_type_register_static_simple) registerStaticSimple;
    decltype(&::g_type_class_peek_parent) classPeekParent;

    decltype(&::g_log_set_handler) logSetHandler;
    decltype(&::g_clear_error) clearError;
    decltype(&::g_malloc) malloc;
    decltype(&::g_free) free;

    // GSF_IS_INFILE without the header's direct call.
    bool isInfile(const void* object) const
    {
        return object && instanceIsA(static_cast<GTypeInstance*>(const_cast<void*>(object)), infileType());
    }
    // g_object_unref on any object of libgsf.
    void unref(void* object) const { objectUnref(object); }
};

// The loaded library, or null when it cannot be loaded; why then says so in a
// sentence for the user (the first call tells standard error once).
const GsfApi* gsfApi(QString* why = nullptr);

inline constexpr const char* GsfLibraryName = "libgsf-1.so.114";

} // namespace ludora
