# Per-target include roots. Sources include from the folder layout
# ("host/value/decimal.h"), but no target sees the whole tree: each folder is
# reachable only through its own include root under the build tree, which holds
# a link to that folder alone. A target gets the root of its own folder and,
# through target_link_libraries, those of the targets it links, so an include of
# a folder it does not link does not compile. scripts/check_layers states which
# folder may include which (docs/architecture.md).

# jxc_layer_root(FOLDER OUT): the include root of FOLDER, created on first use.
function(jxc_layer_root folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(root "${CMAKE_BINARY_DIR}/layers/${name}")
  set(link "${root}/${folder}")
  if(NOT EXISTS "${link}")
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
  endif()
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# jxc_layer_folder(FOLDER): gives every library and program that FOLDER's
# CMakeLists.txt defined the include root of FOLDER (public, so that the
# targets linking them see it too).
function(jxc_layer_folder folder)
  jxc_layer_root("${folder}" root)
  get_property(targets DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_include_directories(${target} PUBLIC "${root}")
    endif()
  endforeach()
endfunction()
