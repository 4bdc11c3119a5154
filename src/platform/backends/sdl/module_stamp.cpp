// The module's stamp, which the loader reads from the file before loading it.
#include "module_stamp.h"
#include "module_file.h"

__attribute__((used)) extern const char velmiran_module_stamp[] =
    VELMIRAN_STAMP_MARK VELMIRAN_MODULE_STAMP;
