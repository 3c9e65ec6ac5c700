# wxWidgets 3.2 (GTK 3) as two interface targets:
#   quarn::wxbase - the non-GUI base library only (files, strings, threads)
#   quarn::wxgui  - everything the windows need
# The toolkit's headers are system headers, so our warning flags stay ours.

function(quarn_wx_target target)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${target} INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(${target} INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${target} INTERFACE ${wxWidgets_LIBRARIES})
endfunction()

quarn_wx_target(quarn_wxbase base)
quarn_wx_target(quarn_wxgui base core adv aui xml xrc html net)
add_library(quarn::wxbase ALIAS quarn_wxbase)
add_library(quarn::wxgui ALIAS quarn_wxgui)
