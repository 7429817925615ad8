# cmake -DMODULE=calcola.wasm -DPAGE_DIR=src/web/page -DBASE64=base64
#       -DVERSION=x.y.z -DOUTPUT=calcola.html -P make_page.cmake
#
# One self-contained page: the template with the style and the script put
# in, and the module in the script as base64, so that the page works opened
# from disk as from any server and fetches nothing.
execute_process(COMMAND ${BASE64} -w 0 ${MODULE} OUTPUT_VARIABLE module_base64 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "base64 of ${MODULE} failed")
endif()
string(STRIP "${module_base64}" module_base64)
file(READ ${PAGE_DIR}/calcola.html.in page)
file(READ ${PAGE_DIR}/calcola.css style)
file(READ ${PAGE_DIR}/calcola.js script)
string(REPLACE "@CALCOLA_MODULE_BASE64@" "${module_base64}" script "${script}")
string(REPLACE "@CALCOLA_STYLE@" "${style}" page "${page}")
string(REPLACE "@CALCOLA_SCRIPT@" "${script}" page "${page}")
string(REPLACE "@CALCOLA_VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUTPUT}.part "${page}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
