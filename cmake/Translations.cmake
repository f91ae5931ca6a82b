# SPDX-License-Identifier: GPL-3.0-or-later
# The translations: every po/<lang>.po built into
# <build>/locale/<lang>/LC_MESSAGES/skyramp.mo (where a run from the build
# folder finds them; installed under the data folder's locale/), and the
# desktop entry and AppStream metadata with every language merged in. Works
# with any set of po/*.po, none included; tools/update_po makes the template.
find_program(SKYRAMP_MSGFMT msgfmt REQUIRED)

set(SKYRAMP_LOCALE_DIR "${CMAKE_BINARY_DIR}/locale")
file(MAKE_DIRECTORY "${SKYRAMP_LOCALE_DIR}")
file(GLOB SKYRAMP_PO_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/po/*.po")

# msgfmt's bulk mode (desktop, XML) reads a folder with a LINGUAS of the .po it
# holds; po/LINGUAS may list languages whose .po is yet to come.
set(SKYRAMP_PO_MERGE "${CMAKE_BINARY_DIR}/po-merge")
file(MAKE_DIRECTORY "${SKYRAMP_PO_MERGE}")
# A catalogue taken out of po/ goes from the merge folder and from the locale folder.
file(GLOB SKYRAMP_PO_MERGED "${SKYRAMP_PO_MERGE}/*.po")
foreach(old ${SKYRAMP_PO_MERGED})
  get_filename_component(lang "${old}" NAME_WE)
  if(NOT EXISTS "${CMAKE_SOURCE_DIR}/po/${lang}.po")
    file(REMOVE "${old}")
    file(REMOVE_RECURSE "${SKYRAMP_LOCALE_DIR}/${lang}")
  endif()
endforeach()
set(SKYRAMP_LANGS "")
set(SKYRAMP_MO_FILES "")
foreach(po ${SKYRAMP_PO_FILES})
  get_filename_component(lang "${po}" NAME_WE)
  list(APPEND SKYRAMP_LANGS "${lang}")
  configure_file("${po}" "${SKYRAMP_PO_MERGE}/${lang}.po" COPYONLY)
  set(mo "${SKYRAMP_LOCALE_DIR}/${lang}/LC_MESSAGES/skyramp.mo")
  add_custom_command(OUTPUT "${mo}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${SKYRAMP_LOCALE_DIR}/${lang}/LC_MESSAGES"
    COMMAND "${SKYRAMP_MSGFMT}" --check -o "${mo}" "${po}"
    DEPENDS "${po}" VERBATIM)
  list(APPEND SKYRAMP_MO_FILES "${mo}")
endforeach()
list(JOIN SKYRAMP_LANGS "\n" SKYRAMP_LANGS_TEXT)
# Rewritten only when the set of languages changes, which remakes the merged files.
file(CONFIGURE OUTPUT "${SKYRAMP_PO_MERGE}/LINGUAS" CONTENT "${SKYRAMP_LANGS_TEXT}\n")

set(SKYRAMP_DESKTOP_OUT "${CMAKE_BINARY_DIR}/dist/${SKYRAMP_APP_ID}.desktop")
# Named as msgfmt looks for: it picks the ITS rules by the file name.
set(SKYRAMP_METAINFO_IN "${CMAKE_BINARY_DIR}/dist/template/${SKYRAMP_APP_ID}.metainfo.xml")
set(SKYRAMP_METAINFO_OUT "${CMAKE_BINARY_DIR}/dist/${SKYRAMP_APP_ID}.metainfo.xml")
add_custom_command(OUTPUT "${SKYRAMP_DESKTOP_OUT}" "${SKYRAMP_METAINFO_OUT}"
  COMMAND "${SKYRAMP_MSGFMT}" --desktop "--template=${SKYRAMP_DIST}/${SKYRAMP_APP_ID}.desktop"
          -d "${SKYRAMP_PO_MERGE}" -o "${SKYRAMP_DESKTOP_OUT}"
  COMMAND "${SKYRAMP_MSGFMT}" --xml "--template=${SKYRAMP_METAINFO_IN}"
          -d "${SKYRAMP_PO_MERGE}" -o "${SKYRAMP_METAINFO_OUT}"
  DEPENDS "${SKYRAMP_DIST}/${SKYRAMP_APP_ID}.desktop" "${SKYRAMP_METAINFO_IN}" ${SKYRAMP_PO_FILES}
          "${SKYRAMP_PO_MERGE}/LINGUAS"
  VERBATIM)
add_custom_target(skyramp_translations ALL
  DEPENDS ${SKYRAMP_MO_FILES} "${SKYRAMP_DESKTOP_OUT}" "${SKYRAMP_METAINFO_OUT}")
add_dependencies(skyramp skyramp_translations)
