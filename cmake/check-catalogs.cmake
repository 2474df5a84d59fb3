# Extracts the messages of brasvel-cli's sources into TEMPLATE and fails when a catalog in po/ lacks the
# translation of one (untranslated and fuzzy entries count as lacking).
file(GLOB sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/cli/*.cpp)
list(SORT sources)
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=_ --keyword=N_ --keyword=Plural:1,2
    --keyword=LossLine:1,2 --add-comments=TRANSLATORS: --package-name=brasvel-cli -o ${TEMPLATE} ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE extracted)
if(NOT extracted EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()
file(GLOB catalogs ${SOURCE_DIR}/po/*.po)
foreach(catalog ${catalogs})
  execute_process(COMMAND ${MSGCMP} ${catalog} ${TEMPLATE} RESULT_VARIABLE compared)
  if(NOT compared EQUAL 0)
    message(FATAL_ERROR "${catalog} lacks translations: update it with msgmerge and translate what is new")
  endif()
endforeach()
