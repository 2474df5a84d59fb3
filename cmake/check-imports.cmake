cmake_minimum_required(VERSION 3.25)
# Fails when the executable EXE imports a DLL that is not Windows' own (read with OBJDUMP -p), so that it
# runs on a bare Windows.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
set(windows_own kernel32.dll msvcrt.dll bcrypt.dll advapi32.dll user32.dll shell32.dll ntdll.dll ws2_32.dll
    ole32.dll gdi32.dll comctl32.dll comdlg32.dll uxtheme.dll)
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST windows_own AND NOT dll MATCHES "^api-ms-win-")
    message(FATAL_ERROR "${EXE} imports ${dll}, which a bare Windows lacks")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
