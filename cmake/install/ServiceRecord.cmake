# Run by `cmake --install`: writes the plug-in record of the installed service under the system
# support folder. The record names the library by its installed path (without DESTDIR, which only
# stages the files). Given: QUORIN_RECORD_TEMPLATE, and QUORIN_RECORD_FILE and QUORIN_RECORD_LIBRARY
# relative to the prefix.
include(${CMAKE_CURRENT_LIST_DIR}/InstalledFile.cmake)
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(library "${prefix}/${QUORIN_RECORD_LIBRARY}")
string(REPLACE "\\" "\\\\" library "${library}")
string(REPLACE "\"" "\\\"" QUORIN_RECORD_LIBRARY_JSON "${library}")
file(READ "${QUORIN_RECORD_TEMPLATE}" record)
string(CONFIGURE "${record}" record)
quorin_install_text("${QUORIN_RECORD_FILE}" "${record}")
