# How the targets of the build are compiled, so that a clean build stays
# quick on a small machine. Nothing is needed for a new library, program or
# test area: after every folder has been added, quarn_speed_up_compiling()
# looks at each target of the project and sets it up.
#
# Batches (QUARN_UNITY_BUILD, on by default): the sources of a target are
# compiled QUARN_UNITY_BATCH_SIZE at a time as one unit. Most of the time of
# a compile goes into the standard, GoogleTest and window-toolkit headers
# and into the code their templates make; a batch does that once for all its
# files. It cuts the compile time of a clean build by about half. The files
# of a batch share one unit, so two helpers of the same name in anonymous
# namespaces of two files clash: give them distinct names, or move a shared
# helper to a header (tests/common for tests). A source that cannot join a
# batch gets the property SKIP_UNITY_BUILD_INCLUSION; a target, UNITY_BUILD
# OFF. Configure with -DQUARN_UNITY_BUILD=OFF to compile file by file.
#
# Shared precompiled headers (QUARN_PRECOMPILED_HEADERS, off by default): one
# precompiled header per kind of target, built once per build folder by a
# small donor target and reused by every target of that kind:
#
#   quarn_pch_base       the standard library       libraries without a toolkit
#   quarn_pch_base_test  ... and GoogleTest         their tests, the benchmarks
#   quarn_pch_wx         ... and wxWidgets          libraries and programs with windows
#   quarn_pch_wx_test    ... and GoogleTest         their tests and the GUI tests
#   (quarn_pch_wxbase[_test] for code that uses only the toolkit's base library)
#
# The kind follows from what the target links, directly or through other
# libraries. With g++ 12 and debugging information the headers are large
# (100 to 300 MB) and loading one costs nearly as much as reading the headers
# it holds; on top of the batches the build took longer with them than
# without, so they are off. A shared header is only valid for code compiled
# with the same flags and predefined macros; the compiler refuses it
# otherwise ("...gch: not used because `X' is defined", an error with
# QUARN_WERROR). Flags that change the standard headers therefore belong to
# every target (as -pthread does, see the top-level CMakeLists.txt).
#
# Both put more in front of a file than its own #include lines, so a file may
# compile here although it misses one: configure with both off to check.

# Linker (QUARN_LINKER, lld by default): the programs are linked by LLVM's
# lld when the compiler can use it (package lld), else by the system's
# default. Linking a test program with the toolkit, GoogleTest and the
# sanitizers' runtime takes lld about a fifth of the CPU time GNU ld takes.
# Configure with -DQUARN_LINKER=default for the system's linker, or another
# name that -fuse-ld= takes (gold, mold).
set(QUARN_LINKER lld CACHE STRING "Linker for -fuse-ld= (lld, gold, mold), or default")
if(NOT QUARN_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=${QUARN_LINKER} QUARN_HAS_LINKER_${QUARN_LINKER})
  if(QUARN_HAS_LINKER_${QUARN_LINKER})
    add_link_options(-fuse-ld=${QUARN_LINKER})
  else()
    message(STATUS "Linker ${QUARN_LINKER} not usable; linking with the default linker")
  endif()
endif()

option(QUARN_PRECOMPILED_HEADERS "Compile against shared precompiled headers" OFF)
option(QUARN_UNITY_BUILD "Compile the sources of a target in batches" ON)
set(QUARN_UNITY_BATCH_SIZE 8 CACHE STRING "Sources compiled together in one batch")

set(QUARN_PCH_STANDARD <algorithm> <chrono> <functional> <map> <memory> <mutex> <string> <thread> <vector>)
set(QUARN_PCH_TEST <gtest/gtest.h>)
set(QUARN_PCH_WX <wx/wx.h>)
set(QUARN_PCH_WXBASE <wx/string.h>)

# What `target` links, directly or through the libraries it links: target
# names (aliases resolved) and the names of plain libraries.
function(_quarn_linked_targets target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    # Unwrap $<LINK_ONLY:x>, $<TARGET_NAME_IF_EXISTS:x> and the like.
    while(item MATCHES "^\\$<[A-Z_]+:(.*)>$")
      set(item "${CMAKE_MATCH_1}")
    endwhile()
    if(item MATCHES "\\$<")
      continue()
    endif()
    if(TARGET "${item}")
      get_target_property(aliased "${item}" ALIASED_TARGET)
      if(aliased)
        set(item "${aliased}")
      endif()
    endif()
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(NOT TARGET "${item}")
      continue()
    endif()
    get_target_property(type "${item}" TYPE)
    get_target_property(imported "${item}" IMPORTED)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
      get_target_property(direct "${item}" LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(usage "${item}" INTERFACE_LINK_LIBRARIES)
    if(usage)
      list(APPEND links ${usage})
    endif()
    list(APPEND queue ${links})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# quarn_uses_toolkit(target out): whether target uses the window toolkit,
# itself or through a library it links (as linked so far).
function(quarn_uses_toolkit target out)
  _quarn_linked_targets(${target} linked)
  if(quarn_wxgui IN_LIST linked OR quarn_wxbase IN_LIST linked)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The donor of one kind of header, made when a target first needs it. It
# links what its users link, so that it is compiled with the same flags.
function(_quarn_pch_donor kind out)
  set(donor quarn_pch_${kind})
  if(NOT TARGET ${donor})
    set(empty ${PROJECT_BINARY_DIR}/quarn_pch_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// The precompiled headers' donors compile this empty file.\n")
    endif()
    add_library(${donor} OBJECT ${empty})
    set(headers ${QUARN_PCH_STANDARD})
    if(kind MATCHES "^wxbase")
      target_link_libraries(${donor} PRIVATE quarn::wxbase)
      list(APPEND headers ${QUARN_PCH_WXBASE})
    elseif(kind MATCHES "^wx")
      target_link_libraries(${donor} PRIVATE quarn::wxgui)
      list(APPEND headers ${QUARN_PCH_WX})
    endif()
    if(kind MATCHES "_test$")
      target_link_libraries(${donor} PRIVATE GTest::gtest)
      list(APPEND headers ${QUARN_PCH_TEST})
    endif()
    target_link_libraries(${donor} PRIVATE Threads::Threads)
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

function(_quarn_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _quarn_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(quarn_speed_up_compiling)
  _quarn_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$"
       OR target MATCHES "^quarn_pch_")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    if(QUARN_UNITY_BUILD)
      get_target_property(unity ${target} UNITY_BUILD)
      if(unity STREQUAL "unity-NOTFOUND" OR unity STREQUAL "")
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUARN_UNITY_BATCH_SIZE})
        # An anonymous namespace of a source that a batch includes counts
        # as one in a header here; it is still private to the batch.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
      endif()
    endif()
    if(NOT QUARN_PRECOMPILED_HEADERS)
      continue()
    endif()

    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    if(own OR reused OR disabled)
      continue()
    endif()

    _quarn_linked_targets(${target} linked)
    set(kind base)
    if(quarn_wxgui IN_LIST linked)
      set(kind wx)
    elseif(quarn_wxbase IN_LIST linked)
      set(kind wxbase)
    endif()
    list(FILTER linked INCLUDE REGEX "^GTest::")
    if(linked)
      string(APPEND kind _test)
    endif()
    _quarn_pch_donor(${kind} donor)
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${donor})
    add_dependencies(${target} ${donor})
  endforeach()
endfunction()
