# kestrovan_module(<name> [DEPS <module>...] [LIBS <target>...])
# Builds every .cpp beside this CMakeLists.txt into the library kestrovan_<name>
# (alias and exported name Kestrovan::<name>) and installs its headers under
# include/kestrovan/<path below src>.
set_property(GLOBAL PROPERTY KESTROVAN_MODULES "")

function(kestrovan_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target kestrovan_${name})
  set(deps "")
  foreach(dep IN LISTS ARG_DEPS)
    list(APPEND deps kestrovan_${dep})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_compile_definitions(${target} PRIVATE KESTROVAN_RESOURCE_DIR="${KESTROVAN_RESOURCE_DIR}")
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kestrovan>)
  target_link_libraries(${target} ${scope} ${deps} nlohmann_json::nlohmann_json fmt::fmt ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  add_library(Kestrovan::${name} ALIAS ${target})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  install(TARGETS ${target} EXPORT KestrovanTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  if(headers)
    install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kestrovan/${rel})
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTROVAN_MODULES ${name})
endfunction()

# kestrovan_programs(<prefix> [LIBS <target>...] [LINK_OPTIONS <option>...])
# Builds every .cpp beside this CMakeLists.txt into its own program
# <prefix><file name>, linked with every module and with LIBS.
function(kestrovan_programs prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;LINK_OPTIONS" ${ARGN})
  get_property(modules GLOBAL PROPERTY KESTROVAN_MODULES)
  list(TRANSFORM modules PREPEND Kestrovan:: OUTPUT_VARIABLE module_targets)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${prefix}${name} ${source})
    target_link_libraries(${prefix}${name} PRIVATE ${module_targets} ${ARG_LIBS} Threads::Threads)
    if(ARG_LINK_OPTIONS)
      target_link_options(${prefix}${name} PRIVATE ${ARG_LINK_OPTIONS})
    endif()
  endforeach()
endfunction()
