# Unity builds: each library compiles its sources a few at a time as one translation unit, so
# the Qt headers are parsed once per batch instead of once per file. Every source of a library
# then shares its anonymous namespace with its batch neighbours: helpers of the same name in two
# files of one folder must be renamed or moved to one place.
option(LODGE_UNITY_BUILD "Compile each library in batches of sources (unity build)" ON)
set(LODGE_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

# Sources (paths from the project root) compiled each on its own even in unity builds: a change to
# one of them then recompiles that file alone (scripts/mutate changes the money code a file at a
# time); the other sources keep their batches.
set(LODGE_UNITY_EXCLUDE "" CACHE STRING "Sources compiled outside the unity batches")
# Compile options added to those sources alone (scripts/mutate: -O1, to recompile them sooner).
set(LODGE_UNITY_EXCLUDE_OPTIONS "" CACHE STRING "Compile options of the sources outside the batches")

function(lodge_unity target)
  if(LODGE_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LODGE_UNITY_BATCH})
    if(LODGE_UNITY_EXCLUDE)
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE path)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
        if(path IN_LIST LODGE_UNITY_EXCLUDE)
          set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
                                      COMPILE_OPTIONS "${LODGE_UNITY_EXCLUDE_OPTIONS}")
        endif()
      endforeach()
    endif()
  endif()
endfunction()

# Common settings of every library and program of the suite.
function(lodge_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-maybe-uninitialized)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

set(LODGE_PCH_CORE <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QDate> <QtCore/QDateTime>
    <QtCore/QHash> <QtCore/QList> <QtCore/QObject> <memory> <vector> <string> <optional> <functional>)
set(LODGE_PCH_WIDGETS ${LODGE_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QBoxLayout> <QtWidgets/QTableView>)
set(LODGE_PCH_TEST ${LODGE_PCH_WIDGETS} <gtest/gtest.h>)

# Every library reuses one of two precompiled headers, each built once by a small holder target,
# in place of compiling the same Qt headers again per library. The holders get the same
# compile settings as the libraries (GCC refuses a precompiled header built with other flags).
function(lodge_pch_holder name pch_headers)
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_holder.cpp)
  target_link_libraries(${name} PUBLIC ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_precompile_headers(${name} PRIVATE ${${pch_headers}})
  lodge_target_defaults(${name})
endfunction()
lodge_pch_holder(lodge_pch_core LODGE_PCH_CORE Qt6::Core)
lodge_pch_holder(lodge_pch_widgets LODGE_PCH_WIDGETS Qt6::Widgets)

# lodge_library(name SOURCES ... [WIDGETS] LINKS ...)
# One library target per folder; headers are reached as "folder/file.h" from the project root.
function(lodge_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LINKS})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    target_precompile_headers(${name} REUSE_FROM lodge_pch_widgets)
  else()
    target_precompile_headers(${name} REUSE_FROM lodge_pch_core)
  endif()
  lodge_target_defaults(${name})
  lodge_unity(${name})
endfunction()

# lodge_program(name SOURCES ... LINKS ...)
function(lodge_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Widgets ${ARG_LINKS})
  lodge_target_defaults(${name})
endfunction()

# lodge_folder_library(name [WIDGETS] [SUBDIRS ...] LINKS ... [UI_LINKS ...])
# A library of every .cpp (and .qrc) of this folder except those ending in "_ui.cpp". When the
# folder has "_ui.cpp" files, they form a second library "<name>_ui" with widgets that links the
# first. Several pieces of work can then add files to one folder without touching this file.
# SUBDIRS: the two libraries are built of these subfolders (rooms of one family) in place of the
# folder itself, so splitting a folder into rooms adds no compile batches and no libraries to link.
function(lodge_folder_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "LINKS;UI_LINKS;SUBDIRS" ${ARGN})
  set(all_sources "")
  set(ui_sources "")
  set(dirs "")
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
  endforeach()
  if(NOT dirs)
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.qrc)
    list(APPEND all_sources ${found})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*_ui.cpp)
    list(APPEND ui_sources ${found})
  endforeach()
  set(core_sources ${all_sources})
  if(ui_sources)
    list(REMOVE_ITEM core_sources ${ui_sources})
  endif()
  if(NOT core_sources)
    # Nothing built here yet: an interface library keeps the targets that link it building.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE Qt6::Core ${ARG_LINKS})
  elseif(ARG_WIDGETS)
    lodge_library(${name} WIDGETS SOURCES ${core_sources} LINKS ${ARG_LINKS})
  else()
    lodge_library(${name} SOURCES ${core_sources} LINKS ${ARG_LINKS})
  endif()
  if(ui_sources)
    lodge_library(${name}_ui WIDGETS SOURCES ${ui_sources} LINKS ${name} platform_ui_widgets ${ARG_UI_LINKS})
  endif()
endfunction()
