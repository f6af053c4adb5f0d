# Unity builds: the .cpp files of a library (and the tests of a folder) are compiled a few at a
# time as one translation unit, which parses the Qt headers once per batch instead of once per
# file.
#
#   rilo_unity(<target>)
#     Batches the target's .cpp files from the source tree, folder by folder, at most
#     RILO_UNITY_BATCH_SIZE per batch. The batch files are written at build time by
#     cmake/rilo-unity.pl, which keeps files apart that could clash (see there); a change in a
#     source file rewrites only the batches whose text changes.
#
# A file opts out with a line "// unity-build: exclude" (followed by the reason): it is then
# compiled on its own. Configure with -DRILO_UNITY=OFF to compile every file on its own (for
# tools that need every file in compile_commands.json).

option(RILO_UNITY "Compile libraries and tests in unity batches" ON)
set(RILO_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
set(RILO_UNITY_TEST_BATCH_SIZE 8 CACHE STRING "Tests per test executable")

find_program(RILO_PERL perl)
if(RILO_UNITY AND NOT RILO_PERL)
  message(STATUS "perl not found: unity builds are off")
  set(RILO_UNITY OFF)
endif()

set(RILO_UNITY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/rilo-unity.pl)
# Touched by the batch writer when the batches planned here no longer fit the files; the next
# build then configures again.
set(RILO_UNITY_STAMP ${CMAKE_BINARY_DIR}/unity-replan.stamp)
if(NOT EXISTS ${RILO_UNITY_STAMP})
  file(WRITE ${RILO_UNITY_STAMP} "")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RILO_UNITY_STAMP})

# Header of every manifest: where the files are and which headers the renaming must respect.
function(_rilo_unity_manifest_head out_var mode size out_dir)
  set(text "root\t${PROJECT_SOURCE_DIR}\nmode\t${mode}\nsize\t${size}\nout\t${out_dir}\n")
  string(APPEND text "stamp\t${RILO_UNITY_STAMP}\n")
  string(APPEND text "headers\t${PROJECT_SOURCE_DIR}\nheaders\t${CMAKE_BINARY_DIR}/generated\n")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Runs the planner on a manifest; the output lines land in out_var (a list).
function(_rilo_unity_plan out_var manifest)
  execute_process(COMMAND ${RILO_PERL} ${RILO_UNITY_SCRIPT} plan ${manifest}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "unity plan of ${manifest} failed: ${err}")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  list(FILTER lines EXCLUDE REGEX "^$")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# The headers the batch writer reads (a new kSomething in one of them changes the renaming).
function(_rilo_unity_headers out_var)
  get_property(headers GLOBAL PROPERTY RILO_UNITY_HEADERS)
  if(NOT headers)
    set(dirs app services settings room roomwindow video sharing courseware screenshare chat
      signin home scheduling clouddisk personalcenter program upgrader platform tests tools)
    set(globs)
    foreach(d IN LISTS dirs)
      list(APPEND globs ${PROJECT_SOURCE_DIR}/${d}/*.h)
    endforeach()
    file(GLOB_RECURSE headers ${globs})
    set_property(GLOBAL PROPERTY RILO_UNITY_HEADERS "${headers}")
  endif()
  set(${out_var} "${headers}" PARENT_SCOPE)
endfunction()

# Whether a target builds against Qt Widgets: it links it, or a library it links passes it on.
function(_rilo_unity_uses_widgets target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(seen)
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue lib)
    if(lib STREQUAL "Qt5::Widgets")
      set(found TRUE)
      break()
    endif()
    if(TARGET ${lib} AND NOT lib MATCHES "^Qt5::" AND NOT lib IN_LIST seen)
      list(APPEND seen ${lib})
      get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND queue ${more})
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(rilo_unity target)
  if(NOT RILO_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(files)
  foreach(s IN LISTS sources)
    if(NOT IS_ABSOLUTE "${s}")
      set(s "${target_dir}/${s}")
    endif()
    # Only the project's own files: not the build's generated ones (which may not exist yet).
    string(FIND "${s}" "${PROJECT_SOURCE_DIR}/" in_source)
    string(FIND "${s}" "${PROJECT_SOURCE_DIR}/cmake/" in_cmake)
    string(FIND "${s}" "${CMAKE_BINARY_DIR}/" in_build)
    if(s MATCHES "\\.cpp$" AND in_source EQUAL 0 AND NOT in_cmake EQUAL 0 AND NOT in_build EQUAL 0)
      list(APPEND files "${s}")
    endif()
  endforeach()
  if(NOT files)
    return()
  endif()

  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  file(MAKE_DIRECTORY ${out_dir})
  _rilo_unity_manifest_head(head lib ${RILO_UNITY_BATCH_SIZE} ${out_dir})
  set(file_lines "")
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
    get_filename_component(group ${rel} DIRECTORY)
    string(APPEND file_lines "file\t${group}\t${rel}\n")
  endforeach()
  set(plan_manifest ${out_dir}/plan.txt)
  file(WRITE ${plan_manifest} "${head}${file_lines}")
  _rilo_unity_plan(plan ${plan_manifest})

  set(slot_lines "")
  set(slots)
  set(alone)
  foreach(line IN LISTS plan)
    string(REPLACE "\t" ";" f "${line}")
    list(GET f 0 kind)
    if(kind STREQUAL "group")
      list(GET f 1 group)
      list(GET f 2 count)
      string(MAKE_C_IDENTIFIER "${group}" gid)
      math(EXPR last "${count} - 1")
      foreach(k RANGE ${last})
        set(slot ${target}_${gid}_${k}.cpp)
        string(APPEND slot_lines "slot\t${slot}\t${group}\n")
        list(APPEND slots ${out_dir}/${slot})
      endforeach()
    elseif(kind STREQUAL "alone")
      list(GET f 1 rel)
      list(APPEND alone ${PROJECT_SOURCE_DIR}/${rel})
    endif()
  endforeach()
  # One spare batch takes what no longer fits after an edit, until the next configure.
  string(APPEND slot_lines "slot\t${target}_spare.cpp\t*\n")
  list(APPEND slots ${out_dir}/${target}_spare.cpp)

  set(batched ${files})
  if(alone)
    list(REMOVE_ITEM batched ${alone})
  endif()
  set(gen_lines "")
  foreach(f IN LISTS batched)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${f})
    get_filename_component(group ${rel} DIRECTORY)
    string(APPEND gen_lines "file\t${group}\t${rel}\n")
  endforeach()
  set(manifest ${out_dir}/batches.txt)
  file(GENERATE OUTPUT ${manifest} CONTENT "${head}${slot_lines}${gen_lines}")

  set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  rilo_unity_mark_batched(${target} ${batched})
  # The spare batch is empty most of the time: it goes without the precompiled header.
  set(pch_slots ${slots})
  list(REMOVE_ITEM pch_slots ${out_dir}/${target}_spare.cpp)
  get_target_property(links ${target} LINK_LIBRARIES)
  _rilo_unity_uses_widgets(${target} widgets)
  if("Qt5::Test" IN_LIST links)
    rilo_pch_use(${target} tests ${pch_slots})
  elseif(widgets)
    # The libraries' header includes Qt Widgets: a library built without it (the OS layer's
    # core, rilo-server's) goes without.
    rilo_pch_use(${target} lib ${pch_slots})
  endif()
  _rilo_unity_batches(${target} ${manifest} "${slots}" "${batched}")
  target_sources(${target} PRIVATE ${slots})
endfunction()

# The step writing the batch files of a target. It sits in a target of its own, so that it does
# not wait for the libraries the target links (as a custom command of the target itself would).
function(_rilo_unity_batches target manifest slots sources)
  _rilo_unity_headers(headers)
  get_filename_component(dir ${manifest} DIRECTORY)
  add_custom_command(OUTPUT ${dir}/written BYPRODUCTS ${slots}
    COMMAND ${RILO_PERL} ${RILO_UNITY_SCRIPT} generate ${manifest}
    COMMAND ${CMAKE_COMMAND} -E touch ${dir}/written
    DEPENDS ${RILO_UNITY_SCRIPT} ${manifest} ${sources} ${headers}
    COMMENT "Unity batches of ${target}"
    VERBATIM)
  add_custom_target(${target}_unity DEPENDS ${dir}/written)
  add_dependencies(${target} ${target}_unity)
endfunction()

# Batched files are compiled only through their batch (HEADER_FILE_ONLY, a property of the source
# file in its folder). Another target of the same folder that lists one of them, like a helper
# program compiling a test support file, gets a file that includes it instead; this runs once the
# whole project is configured.
function(rilo_unity_mark_batched target)
  set_property(TARGET ${target} PROPERTY RILO_UNITY_BATCHED ON)
  set_property(GLOBAL APPEND PROPERTY RILO_UNITY_BATCHED_FILES ${ARGN})
endfunction()

function(_rilo_unity_forward_targets dir)
  get_property(batched GLOBAL PROPERTY RILO_UNITY_BATCHED_FILES)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(done ${t} RILO_UNITY_BATCHED)
    if(done OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    set(changed OFF)
    set(result)
    foreach(s IN LISTS sources)
      set(path "${s}")
      if(NOT IS_ABSOLUTE "${path}")
        set(path "${dir}/${path}")
      endif()
      if(path IN_LIST batched)
        string(MD5 key "${path}")
        get_filename_component(base "${path}" NAME_WE)
        set(forward ${CMAKE_BINARY_DIR}/unity-forward/${base}_${key}.cpp)
        file(CONFIGURE OUTPUT ${forward} CONTENT "// Generated: compiles a file that a unity batch holds elsewhere.\n#include \"@path@\"\n" @ONLY)
        list(APPEND result ${forward})
        # The header beside it still goes through moc for this target.
        get_filename_component(folder "${path}" DIRECTORY)
        if(EXISTS "${folder}/${base}.h")
          list(APPEND result "${folder}/${base}.h")
        endif()
        set(changed ON)
      else()
        list(APPEND result "${s}")
      endif()
    endforeach()
    if(changed)
      set_property(TARGET ${t} PROPERTY SOURCES "${result}")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _rilo_unity_forward_targets(${sub})
  endforeach()
endfunction()

function(_rilo_unity_forward_all)
  _rilo_unity_forward_targets(${PROJECT_SOURCE_DIR})
endfunction()

if(RILO_UNITY)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _rilo_unity_forward_all)
endif()
