# UI text table and translations, shared by the client and the upgrade installer.
#
#   rilo_add_ui_texts(<target> [KEYS <key list>])
#     Generates, from the key list (default app/kivouitexts.keys), into the build folder:
#       generated/app/kivouitexts.h     the array kUiTexts, one "kText_<key>" naming each entry,
#                                       initUiTexts([catalogue])
#       generated/app/kivouitexts.cpp   the entries and initUiTexts()
#       generated/app/kivouitexts_list.inc   RILO_UI_TEXT(key) per key (for tests and tools)
#     and compiles the source into <target>. "#include "app/kivouitexts.h"" then works for the
#     target and everything linking it. The files are generated once, whatever the number of
#     targets.
#
#   rilo_add_translations(<target> NAME <name> TS_FILES <file.ts>...)
#     Compiles each Qt Linguist file "<name>_<lang>.ts" with lrelease and embeds the result as
#     ":/locale/<name>_<lang>.qm", which QTranslator::load(":locale/<name>_<lang>") finds.
#     Any lrelease warning (duplicate, unfinished or untranslated messages, bad XML) fails the
#     build. The Simplified Chinese file is also embedded as "<name>_zh", the language code a
#     launch URL may ask for.
#
#   rilo_add_qt_translations(<target> LANGS <lang>... MODULES <module>...)
#     Merges Qt's own catalogues of each language (the system's "<module>_<lang>.qm", e.g.
#     qtbase_ja.qm and qtmultimedia_ja.qm) into one file and embeds it as ":/locale/qt_<lang>.qm"
#     (Simplified Chinese also as "qt_zh"). A language without catalogues is left out: its Qt
#     texts stay English.
#
# A program that needs the translations links a library that embeds them (the client library
# embeds "dovan" and "qt", the widget library "kivoutil" and "emoji"), or calls these functions
# for itself; the files are built once whatever the number of targets.
#
# Run as a script (cmake -DRILO_UI_TEXTS_KEYS=... -DRILO_UI_TEXTS_OUT=... -P UiTexts.cmake)
# the file does the generation itself; with -DRILO_LRELEASE=... -DRILO_TS=... -DRILO_QM=... it
# compiles one translation file and fails on any warning.

if(CMAKE_SCRIPT_MODE_FILE AND RILO_LRELEASE)
  cmake_minimum_required(VERSION 3.25)
  execute_process(
    COMMAND "${RILO_LRELEASE}" "${RILO_TS}" -qm "${RILO_QM}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  # lrelease reports problems as warnings and still exits 0: treat every one as an error, and
  # so are messages it drops as unfinished or untranslated.
  if(NOT result EQUAL 0
     OR out MATCHES "[Ww]arning|[Ee]rror|Ignored|Dropped"
     OR NOT out MATCHES "\\(([0-9]+) finished and 0 unfinished\\)")
    file(REMOVE "${RILO_QM}")
    message(FATAL_ERROR "lrelease ${RILO_TS}:\n${out}")
  endif()
  return()
endif()

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  if(NOT RILO_UI_TEXTS_KEYS OR NOT RILO_UI_TEXTS_OUT)
    message(FATAL_ERROR "UiTexts.cmake: RILO_UI_TEXTS_KEYS and RILO_UI_TEXTS_OUT are required")
  endif()
  file(STRINGS "${RILO_UI_TEXTS_KEYS}" lines ENCODING UTF-8)
  set(keys)
  set(line_no 0)
  foreach(line IN LISTS lines)
    math(EXPR line_no "${line_no} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^[A-Za-z][A-Za-z0-9_]*$")
      message(FATAL_ERROR "${RILO_UI_TEXTS_KEYS}:${line_no}: not a valid key: '${line}'")
    endif()
    if(DEFINED seen_${line})
      message(FATAL_ERROR "${RILO_UI_TEXTS_KEYS}:${line_no}: duplicate key '${line}'")
    endif()
    set(seen_${line} TRUE)
    list(APPEND keys "${line}")
  endforeach()
  list(LENGTH keys key_count)

  set(decls "")
  set(table "")
  set(list_inc "")
  set(index 0)
  foreach(key IN LISTS keys)
    string(APPEND decls "#define kText_${key} (kUiTexts[${index}])\n")
    string(APPEND table "    \"${key}\\0\"\n")
    string(APPEND list_inc "RILO_UI_TEXT(${key})\n")
    math(EXPR index "${index} + 1")
  endforeach()

  set(header "#pragma once
// Generated from the UI text key list; do not edit.
//
// One text per translation key (${key_count} keys); kText_<key> names its entry of one array,
// so that a program start resolves one symbol for all of them rather than one each. Every
// entry is empty until initUiTexts() has run; afterwards it holds the translation of its key
// in the context \"dovan\" (the key itself when no installed translator knows it). Texts
// with \"%1\" markers are stored unformatted; whoever shows them fills the markers with
// QString::arg. Only initUiTexts() writes the entries.

#include <QString>

constexpr int kUiTextCount = ${key_count};

extern QString kUiTexts[kUiTextCount];

${decls}
class QTranslator;

// Fills every entry from the installed translators (context \"dovan\"). Called once at
// start-up, after the translators of the chosen language are installed. A catalogue, when
// given, is asked first (the program's own catalogue of the language shown: one look-up per
// key instead of one per installed translator); the installed translators, and then the key
// itself, give what it lacks.
void initUiTexts(const QTranslator *catalogue = nullptr);
")
  set(source "// Generated from the UI text key list; do not edit.
#include \"app/kivouitexts.h\"

#include <QCoreApplication>
#include <QTranslator>

QString kUiTexts[kUiTextCount];

namespace {
// The keys in the order of kUiTexts, each ended by a null character: one block of text the
// loader leaves alone (no table of pointers to relocate at start).
constexpr char kKeys[] =
${table};

constexpr int keysIn(const char *text, int size)
{
    int count = 0;
    for (int i = 0; i < size; ++i)
        count += text[i] == '\\0';
    return count;
}
static_assert(keysIn(kKeys, int(sizeof(kKeys)) - 1) == kUiTextCount, \"one key per entry\");
} // namespace

void initUiTexts(const QTranslator *catalogue)
{
    const char *key = kKeys;
    for (QString &entry : kUiTexts) {
        entry = catalogue ? catalogue->translate(\"dovan\", key, nullptr, -1) : QString();
        if (entry.isEmpty())
            entry = QCoreApplication::translate(\"dovan\", key, nullptr, -1);
        key += qstrlen(key) + 1;
    }
}
")
  set(list_file "// Generated from the UI text key list; do not edit.
// Define RILO_UI_TEXT(key) before including; one line per key, in list order.
${list_inc}")

  # Rewrite only what changed, so an unchanged list recompiles nothing.
  foreach(pair "kivouitexts.h;header" "kivouitexts.cpp;source" "kivouitexts_list.inc;list_file")
    list(GET pair 0 name)
    list(GET pair 1 var)
    set(path "${RILO_UI_TEXTS_OUT}/${name}")
    set(old "")
    if(EXISTS "${path}")
      file(READ "${path}" old)
    endif()
    if(NOT old STREQUAL "${${var}}")
      file(WRITE "${path}" "${${var}}")
    endif()
  endforeach()
  return()
endif()

set(RILO_UI_TEXTS_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")
find_package(Qt5 5.15 REQUIRED COMPONENTS LinguistTools)

function(rilo_add_ui_texts target)
  cmake_parse_arguments(ARG "" "KEYS" "" ${ARGN})
  if(NOT ARG_KEYS)
    set(ARG_KEYS "${PROJECT_SOURCE_DIR}/app/kivouitexts.keys")
  endif()
  set(gen_root "${CMAKE_BINARY_DIR}/generated")
  set(out_dir "${gen_root}/app")
  set(outputs "${out_dir}/kivouitexts.h" "${out_dir}/kivouitexts.cpp" "${out_dir}/kivouitexts_list.inc")

  get_property(done GLOBAL PROPERTY RILO_UI_TEXTS_GENERATED)
  if(NOT done)
    file(MAKE_DIRECTORY "${out_dir}")
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -DRILO_UI_TEXTS_KEYS=${ARG_KEYS} -DRILO_UI_TEXTS_OUT=${out_dir}
              -P ${RILO_UI_TEXTS_SCRIPT}
      DEPENDS ${ARG_KEYS} ${RILO_UI_TEXTS_SCRIPT}
      COMMENT "Generating the UI text table"
      VERBATIM)
    add_custom_target(rilo_ui_texts DEPENDS ${outputs})
    set_property(GLOBAL PROPERTY RILO_UI_TEXTS_GENERATED TRUE)
  endif()

  set_source_files_properties(${outputs} PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
  target_sources(${target} PRIVATE "${out_dir}/kivouitexts.h" "${out_dir}/kivouitexts.cpp")
  target_include_directories(${target} PUBLIC "${gen_root}")
  add_dependencies(${target} rilo_ui_texts)
endfunction()

# Embeds the compiled files <qm_files> (each "<name>_<lang>.qm") under ":/locale" through the
# resource target <rcc_name>; a Simplified Chinese file is embedded a second time as
# "<name>_zh.qm".
function(_rilo_embed_locale rcc_name locale_dir qm_files)
  set(qrc_entries "")
  foreach(qm IN LISTS qm_files)
    get_filename_component(base "${qm}" NAME_WE)
    string(APPEND qrc_entries "    <file alias=\"${base}.qm\">${qm}</file>\n")
    if(base MATCHES "^(.+)_zh_CN$")
      string(APPEND qrc_entries "    <file alias=\"${CMAKE_MATCH_1}_zh.qm\">${qm}</file>\n")
    endif()
  endforeach()
  set(qrc "${locale_dir}/${rcc_name}.qrc")
  set(rcc_cpp "${locale_dir}/qrc_${rcc_name}.cpp")
  file(CONFIGURE OUTPUT "${qrc}" CONTENT
    "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/locale\">\n${qrc_entries}</qresource>\n</RCC>\n")
  add_custom_command(
    OUTPUT "${rcc_cpp}"
    COMMAND Qt5::rcc --name ${rcc_name} --output "${rcc_cpp}" "${qrc}"
    DEPENDS "${qrc}" ${qm_files}
    COMMENT "Embedding translations ${rcc_name}"
    VERBATIM)
  add_custom_target(${rcc_name} DEPENDS "${rcc_cpp}")
endfunction()

function(_rilo_use_locale target rcc_name)
  set(rcc_cpp "${CMAKE_BINARY_DIR}/generated/locale/qrc_${rcc_name}.cpp")
  set_source_files_properties("${rcc_cpp}" PROPERTIES GENERATED TRUE SKIP_AUTOGEN TRUE)
  target_sources(${target} PRIVATE "${rcc_cpp}")
  add_dependencies(${target} ${rcc_name})
endfunction()

function(rilo_add_translations target)
  cmake_parse_arguments(ARG "" "NAME" "TS_FILES" ${ARGN})
  if(NOT ARG_NAME)
    message(FATAL_ERROR "rilo_add_translations: NAME is required")
  endif()
  set(locale_dir "${CMAKE_BINARY_DIR}/generated/locale")
  set(rcc_name "rilo_locale_${ARG_NAME}")

  get_property(done GLOBAL PROPERTY RILO_TRANSLATIONS_${ARG_NAME})
  if(NOT done)
    file(MAKE_DIRECTORY "${locale_dir}")
    set(qm_files)
    foreach(ts IN LISTS ARG_TS_FILES)
      get_filename_component(base "${ts}" NAME_WE)
      set(qm "${locale_dir}/${base}.qm")
      add_custom_command(
        OUTPUT "${qm}"
        COMMAND ${CMAKE_COMMAND} -DRILO_LRELEASE=$<TARGET_FILE:Qt5::lrelease> -DRILO_TS=${ts}
                -DRILO_QM=${qm} -P ${RILO_UI_TEXTS_SCRIPT}
        DEPENDS "${ts}" ${RILO_UI_TEXTS_SCRIPT}
        COMMENT "Compiling translation ${base}"
        VERBATIM)
      list(APPEND qm_files "${qm}")
    endforeach()
    _rilo_embed_locale(${rcc_name} "${locale_dir}" "${qm_files}")
    set_property(GLOBAL PROPERTY RILO_TRANSLATIONS_${ARG_NAME} TRUE)
  endif()
  _rilo_use_locale(${target} ${rcc_name})
endfunction()

function(rilo_add_qt_translations target)
  cmake_parse_arguments(ARG "" "" "LANGS;MODULES" ${ARGN})
  set(locale_dir "${CMAKE_BINARY_DIR}/generated/locale")
  set(rcc_name "rilo_locale_qt")

  get_property(done GLOBAL PROPERTY RILO_TRANSLATIONS_qt)
  if(NOT done)
    file(MAKE_DIRECTORY "${locale_dir}")
    get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
    execute_process(COMMAND "${qmake}" -query QT_INSTALL_TRANSLATIONS
      OUTPUT_VARIABLE qt_translations OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(qm_files)
    foreach(lang IN LISTS ARG_LANGS)
      set(inputs)
      foreach(module IN LISTS ARG_MODULES)
        if(EXISTS "${qt_translations}/${module}_${lang}.qm")
          list(APPEND inputs "${qt_translations}/${module}_${lang}.qm")
        endif()
      endforeach()
      if(NOT inputs)
        message(STATUS "No Qt translations for ${lang} in ${qt_translations}: Qt's texts stay English")
        continue()
      endif()
      set(qm "${locale_dir}/qt_${lang}.qm")
      add_custom_command(
        OUTPUT "${qm}"
        COMMAND Qt5::lconvert -i ${inputs} -o "${qm}"
        DEPENDS ${inputs}
        COMMENT "Merging Qt translations ${lang}"
        VERBATIM)
      list(APPEND qm_files "${qm}")
    endforeach()
    _rilo_embed_locale(${rcc_name} "${locale_dir}" "${qm_files}")
    set_property(GLOBAL PROPERTY RILO_TRANSLATIONS_qt TRUE)
  endif()
  _rilo_use_locale(${target} ${rcc_name})
endfunction()
