# ardeno_library(name DEPENDS lib... [QT module...] [LIBS extra...])
# One static library per source folder; its sources are every .cpp/.h below the folder.
# GCC 12 reports false -Wrestrict positives on std::string concatenation at -O3.
# Warnings fail the build only where ARDENO_WERROR is on (CI's build of the release
# configuration, a developer's own GCC build); a user's build (scripts/start.sh) never stops on
# a warning. GCC is the compiler the warnings are held to; clang (the sanitizer build of the
# tests and fuzz targets) shows its own warnings without failing on them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ARDENO_WARNINGS -Wall -Wextra -Wno-restrict)
  if(ARDENO_WERROR)
    list(APPEND ARDENO_WARNINGS -Werror -Wno-error=deprecated-declarations)
  endif()
else()
  set(ARDENO_WARNINGS -Wall -Wextra)
endif()

# ardeno_precompile(target source...): precompiled headers for the target's sources. Every
# target gets the standard headers its folders use most; a target whose sources mostly use Qt
# also gets the Qt Widgets headers, and one with gtest in its sources gets gtest. Parsing these
# once per target instead of once per file halves the time of a fresh build.
# On by default for clang (the sanitizer build of the tests and fuzz targets) only: GCC 12 at
# -O2/-O3 reports false -Warray-bounds and -Wstringop-overflow positives inside std::string
# when the standard headers come precompiled, and a user's build must stay quiet.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(pch_default ON)
else()
  set(pch_default OFF)
endif()
option(ARDENO_PCH "Precompile the standard, Qt and gtest headers of each target" ${pch_default})
set(ARDENO_PCH_STD <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory>
    <optional> <span> <string> <string_view> <utility> <vector>)
set(ARDENO_PCH_QT <QString> <QStringList> <QObject> <QTimer> <QPointer> <QFileInfo> <QApplication>
    <QWidget> <QDialog> <QLabel> <QPushButton> <QToolButton> <QCheckBox> <QComboBox> <QLineEdit>
    <QSpinBox> <QDoubleSpinBox> <QGroupBox> <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QFormLayout>
    <QAction> <QPainter>)
function(ardeno_precompile target)
  if(NOT ARDENO_PCH)
    return()
  endif()
  set(qt 0)
  set(gtest 0)
  set(count 0)
  foreach(source IN LISTS ARGN)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    math(EXPR count "${count} + 1")
    file(STRINGS ${source} lines REGEX "^#include <(Q|gtest/)")
    if(lines MATCHES "<Q")
      math(EXPR qt "${qt} + 1")
    endif()
    if(lines MATCHES "<gtest/")
      set(gtest 1)
    endif()
  endforeach()
  set(headers ${ARDENO_PCH_STD})
  math(EXPR qt "${qt} * 3")
  if(qt GREATER count)
    list(APPEND headers ${ARDENO_PCH_QT})
  endif()
  if(gtest)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(ardeno_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;QT;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Simulated vendor libraries under sim/ are separate shared libraries, not part of the folder's.
  list(FILTER sources EXCLUDE REGEX "/sim/")
  set(target ardeno_${name})
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(cpp_sources)
    add_library(${target} STATIC ${sources})
    target_compile_options(${target} PRIVATE ${ARDENO_WARNINGS})
    ardeno_precompile(${target} ${cpp_sources})
    set(scope PUBLIC)
  else()
    # A folder without code yet: an interface target so that its dependents link.
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  foreach(dep IN LISTS ARG_DEPENDS)
    list(FIND ARDENO_LAYERS ${dep} dep_index)
    list(FIND ARDENO_LAYERS ${name} my_index)
    if(dep_index GREATER_EQUAL my_index)
      message(FATAL_ERROR "${name} must not depend on ${dep}: dependencies point downward only")
    endif()
    target_link_libraries(${target} ${scope} ardeno_${dep})
  endforeach()
  foreach(mod IN LISTS ARG_QT)
    target_link_libraries(${target} ${scope} Qt6::${mod})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(${target} ${scope} ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ARDENO_LIBRARIES ${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/sim/CMakeLists.txt)
    add_subdirectory(sim)
  endif()
endfunction()
