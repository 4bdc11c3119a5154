// The window module checked before it is loaded. dlopen maps a file cut
// short as if it were whole, and the process dies of SIGBUS at the first
// touch of the missing part; a module built from other sources would be
// called with another layout.
#pragma once

#include <string>

// The text that precedes the module's stamp in its file.
#define VELMIRAN_STAMP_MARK "velmiran window module "

// True when path is a whole shared object for this machine (its program
// headers, loadable segments and section headers inside the file) whose
// stamp is stamp; false with *error saying which it is not.
bool module_file_check(const std::string& path, const std::string& stamp, std::string* error);
