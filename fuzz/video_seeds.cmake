# Small videos made with FFmpeg's encoders at build time, the seeds of the
# video harnesses: the containers and codecs phones and galleries hand us.
find_program(FFMPEG_PROGRAM ffmpeg REQUIRED)
set(VIDEO_SEEDS_DIR ${CMAKE_BINARY_DIR}/fuzz/video-seeds)
file(MAKE_DIRECTORY ${VIDEO_SEEDS_DIR})
set(picture "testsrc=s=64x36:r=10:d=0.5")
set(tone -f lavfi -i "sine=sample_rate=8000:duration=0.5")
set(quiet -hide_banner -loglevel error -y -f lavfi -i ${picture})
set(seeds h264.mp4 mpeg4.mov mpegts.ts mjpeg_pcm.mkv rotated.mp4 vp8.webm)
list(TRANSFORM seeds PREPEND ${VIDEO_SEEDS_DIR}/ OUTPUT_VARIABLE seed_files)
add_custom_command(
  OUTPUT ${seed_files}
  COMMAND ${FFMPEG_PROGRAM} ${quiet} ${tone} -c:v libx264 -pix_fmt yuv420p -c:a aac h264.mp4
  COMMAND ${FFMPEG_PROGRAM} ${quiet} ${tone} -c:v mpeg4 -c:a aac mpeg4.mov
  COMMAND ${FFMPEG_PROGRAM} ${quiet} ${tone} -c:v libx264 -pix_fmt yuv420p -c:a aac mpegts.ts
  COMMAND ${FFMPEG_PROGRAM} ${quiet} ${tone} -c:v mjpeg -c:a pcm_s16le mjpeg_pcm.mkv
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -c:v libx264 -pix_fmt yuv420p -metadata:s:v:0 rotate=270
          rotated.mp4
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -c:v libvpx -b:v 100k vp8.webm
  WORKING_DIRECTORY ${VIDEO_SEEDS_DIR}
  VERBATIM)
add_custom_target(video_seeds DEPENDS ${seed_files})
set_target_properties(video_seeds PROPERTIES SEEDS_DIR ${VIDEO_SEEDS_DIR})
