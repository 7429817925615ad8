# cmake -DTEMPLATE=page.html.in [-DSTYLE=page.css] [-DSCRIPTS=a.js,b.js,...]
#       [-DSCROLLBACK_ROWS=n] -DMODULE=module.wasm -DBASE64=base64
#       -DVERSION=x.y.z -DOUTPUT=page.html -P make_page.cmake
#
# One self-contained page: the template with the style and the scripts put
# in (one after the other, in the order given), and the module as base64
# where @CALCOLA_MODULE_BASE64@ stands, so that the page works opened from
# disk as from any server and fetches nothing. SCROLLBACK_ROWS is how many
# rows the page keeps above its screen (100000 unless given).
execute_process(COMMAND ${BASE64} -w 0 ${MODULE} OUTPUT_VARIABLE module_base64 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "base64 of ${MODULE} failed")
endif()
string(STRIP "${module_base64}" module_base64)
file(READ ${TEMPLATE} page)
if(STYLE)
  file(READ ${STYLE} style)
  string(REPLACE "@CALCOLA_STYLE@" "${style}" page "${page}")
endif()
if(SCRIPTS)
  string(REPLACE "," ";" script_files "${SCRIPTS}")
  set(script "")
  foreach(script_file ${script_files})
    file(READ ${script_file} part)
    string(APPEND script "${part}")
  endforeach()
  string(REPLACE "@CALCOLA_SCRIPT@" "${script}" page "${page}")
endif()
if(NOT DEFINED SCROLLBACK_ROWS)
  set(SCROLLBACK_ROWS 100000)
endif()
string(REPLACE "@CALCOLA_SCROLLBACK_ROWS@" "${SCROLLBACK_ROWS}" page "${page}")
string(REPLACE "@CALCOLA_MODULE_BASE64@" "${module_base64}" page "${page}")
string(REPLACE "@CALCOLA_VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUTPUT}.part "${page}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
