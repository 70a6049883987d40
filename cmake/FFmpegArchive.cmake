# The FFmpeg archive that the media processors unpack on first use, made from the system's FFmpeg
# programs and put beside the executables: a top folder with bin/ffmpeg and bin/ffprobe.
find_program(VANDREL_FFMPEG_PROGRAM ffmpeg REQUIRED)
find_program(VANDREL_FFPROBE_PROGRAM ffprobe REQUIRED)
find_program(VANDREL_ZIP_PROGRAM zip REQUIRED)

set(VANDREL_FFMPEG_ARCHIVE_TOP ffmpeg-master-latest-linux64-gpl)
set(VANDREL_FFMPEG_ARCHIVE ${VANDREL_OUTPUT_DIR}/${VANDREL_FFMPEG_ARCHIVE_TOP}.zip)
set(_ffmpeg_staging ${CMAKE_BINARY_DIR}/ffmpeg_archive)
file(MAKE_DIRECTORY ${_ffmpeg_staging})

add_custom_command(
  OUTPUT ${VANDREL_FFMPEG_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_ffmpeg_staging}/${VANDREL_FFMPEG_ARCHIVE_TOP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_ffmpeg_staging}/${VANDREL_FFMPEG_ARCHIVE_TOP}/bin
  COMMAND ${CMAKE_COMMAND} -E copy ${VANDREL_FFMPEG_PROGRAM} ${VANDREL_FFPROBE_PROGRAM}
          ${_ffmpeg_staging}/${VANDREL_FFMPEG_ARCHIVE_TOP}/bin/
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VANDREL_OUTPUT_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VANDREL_FFMPEG_ARCHIVE}
  # zip keeps the programs' execute permission in the entries' attributes.
  COMMAND ${VANDREL_ZIP_PROGRAM} -q -r ${VANDREL_FFMPEG_ARCHIVE} ${VANDREL_FFMPEG_ARCHIVE_TOP}
  WORKING_DIRECTORY ${_ffmpeg_staging}
  DEPENDS ${VANDREL_FFMPEG_PROGRAM} ${VANDREL_FFPROBE_PROGRAM}
  COMMENT "Packing the FFmpeg archive"
  VERBATIM)
add_custom_target(vandrel_ffmpeg_archive ALL DEPENDS ${VANDREL_FFMPEG_ARCHIVE})
