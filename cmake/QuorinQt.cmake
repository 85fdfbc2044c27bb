# Qt-facing targets and the application's one controller library.
#
# Qt is found with the other packages (QuorinDependencies.cmake). A Qt-facing folder makes its library with quorin_qt_library; an
# application folder with quorin_app_folder, which keeps its App*.cpp files apart: those define
# members of the one AppDelegate (app/shell/App.hpp) and all of them form the library quorin_app,
# made by quorin_app_library once every folder is configured.

# quorin_qt_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# quorin_library with moc, rcc and uic run on its sources.
function(quorin_qt_library name)
  quorin_library(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
endfunction()

# quorin_app_sources(<out-var>): the sources of the current folder that are not App*.cpp. Every
# .cpp file of the folder itself joins; subfolders are not read.
function(quorin_app_sources out)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  list(FILTER sources EXCLUDE REGEX "/App[^/]*\\.(cpp|hpp)$")
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# quorin_app_folder(<name> [DEPS ...] [PRIVATE_DEPS ...])
# The folder's own library (everything but App*.cpp), which never includes app/shell/App.hpp.
function(quorin_app_folder name)
  quorin_app_sources(sources)
  quorin_qt_library(${name} SOURCES ${sources} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUORIN_APP_FOLDER_LIBRARIES ${name})
endfunction()

# quorin_app_library(): quorin_app, made of app/shell/App.hpp and the App*.cpp files of every
# application folder, linking every folder library made with quorin_app_folder.
function(quorin_app_library)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/*/App*.cpp ${PROJECT_SOURCE_DIR}/app/*/App*.hpp)
  get_property(folders GLOBAL PROPERTY QUORIN_APP_FOLDER_LIBRARIES)
  quorin_qt_library(quorin_app SOURCES ${sources} DEPS ${folders})
endfunction()
