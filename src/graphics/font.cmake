# The glyph table is generated from the Hershey font file when the library is
# built, so the programs carry the font and open no file for it.
if(NOT EXISTS "${HERSHEY_FONT_FILE}")
  message(FATAL_ERROR "Hershey font file ${HERSHEY_FONT_FILE} not found: install "
                      "hershey-fonts-data or set HERSHEY_FONT_FILE")
endif()

set(VELMIRAN_FONT_TABLE ${CMAKE_CURRENT_BINARY_DIR}/font_table.cpp)
add_custom_command(
  OUTPUT ${VELMIRAN_FONT_TABLE}
  COMMAND hershey_table ${HERSHEY_FONT_FILE} ${VELMIRAN_FONT_TABLE}
  DEPENDS hershey_table ${HERSHEY_FONT_FILE}
  COMMENT "Generating the font table from ${HERSHEY_FONT_FILE}"
  VERBATIM)

set(VELMIRAN_FONT_SOURCES ${CMAKE_CURRENT_LIST_DIR}/font.cpp ${VELMIRAN_FONT_TABLE})
