# cmake -DBUILD_DIR=... -DSOURCE_DIR=python -DSTAGE=... -DCOMPONENTS=<install components>
#       -DLIBRARIES=<installed files, globs>
#       -DPYTHON=... -DPLATFORM=... -DWHEEL=<the wheel's path> -P BuildWheel.cmake
# Installs the components that hold the libraries as the release packages hold them (only
# those: the build may not have made the rest yet), stripped, into a scratch prefix,
# puts the package's sources and those libraries into a scratch copy of python/, and lets pip
# build the wheel from that copy, offline.
file(REMOVE_RECURSE ${STAGE})
foreach(component IN LISTS COMPONENTS)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}/prefix
                          --component ${component} --strip
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(COPY ${SOURCE_DIR}/pyproject.toml ${SOURCE_DIR}/README.md DESTINATION ${STAGE}/source)
file(COPY ${SOURCE_DIR}/vexlo DESTINATION ${STAGE}/source PATTERN __pycache__ EXCLUDE)
foreach(pattern IN LISTS LIBRARIES)
  file(GLOB _found ${STAGE}/prefix/${pattern})
  # A library under the name its users load (the SONAME, libX.so.1), the file itself rather
  # than a link to it; the file of the full version (libX.so.1.0.0) is not taken again.
  list(FILTER _found INCLUDE REGEX "(\\.so\\.[0-9]+|\\.dll)$")
  if(NOT _found)
    message(FATAL_ERROR "the install holds no ${pattern}")
  endif()
  foreach(library IN LISTS _found)
    file(REAL_PATH ${library} _file)
    get_filename_component(_name ${library} NAME)
    file(COPY_FILE ${_file} ${STAGE}/source/vexlo/${_name})
  endforeach()
endforeach()

get_filename_component(_out ${WHEEL} DIRECTORY)
get_filename_component(_name ${WHEEL} NAME)
file(REMOVE ${WHEEL})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1
          ${PYTHON} -m pip wheel --no-build-isolation --no-deps --no-cache-dir --quiet
          --config-settings=--build-option=--plat-name=${PLATFORM} --wheel-dir ${STAGE}/dist
          ${STAGE}/source
  COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS ${STAGE}/dist/${_name})
  file(GLOB _made ${STAGE}/dist/*)
  message(FATAL_ERROR "pip made ${_made}, not ${_name}")
endif()
file(COPY_FILE ${STAGE}/dist/${_name} ${WHEEL})
