# Makes the one self-contained page: SHELL (web/shell.html) with the
# program's script (SCRIPT, the wasm inlined in it) and the page's own
# (PAGE_JS) written into it, and the program's NAME, to OUTPUT.
cmake_minimum_required(VERSION 3.20)
file(READ ${SHELL} page)
file(READ ${SCRIPT} program)
file(READ ${PAGE_JS} page_js)
# The scripts go in as they are; nothing in them may end the script element.
string(FIND "${program}${page_js}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "a script holds </script: it cannot be inlined")
endif()
string(REPLACE "@NAME@" "${NAME}" page "${page}")
string(REPLACE "@BUILD@" "${NAME}" page "${page}")
string(REPLACE "<script src=\"page.js\"></script>" "<script>\n${page_js}</script>" page "${page}")
string(REPLACE "{{{ SCRIPT }}}" "<script>\n${program}</script>" page "${page}")
file(WRITE ${OUTPUT} "${page}")
