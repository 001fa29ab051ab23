# Small videos made with FFmpeg's own encoders for the video player's tests:
# a landscape H.264 file with sound, a portrait HEVC file without sound whose
# frames run at a variable rate, a truncated copy and a file that is no video.
find_program(FFMPEG_PROGRAM ffmpeg REQUIRED)
set(TEST_MEDIA_DIR ${CMAKE_BINARY_DIR}/test-media)
file(MAKE_DIRECTORY ${TEST_MEDIA_DIR})
# Blue with a red top-left corner, so a turned picture shows which way it turned.
set(picture "color=c=blue:s=160x90:r=30:d=1,drawbox=x=0:y=0:w=40:h=30:color=red:t=fill")
set(quiet -hide_banner -loglevel error -y)
add_custom_command(
  OUTPUT ${TEST_MEDIA_DIR}/landscape.mp4 ${TEST_MEDIA_DIR}/truncated.mp4
         ${TEST_MEDIA_DIR}/not_a_video.mp4
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TEST_MEDIA_DIR}
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i ${picture}
          -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1
          -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest ${TEST_MEDIA_DIR}/landscape.mp4
  COMMAND dd status=none if=${TEST_MEDIA_DIR}/landscape.mp4 of=${TEST_MEDIA_DIR}/truncated.mp4 bs=6000 count=1
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_FILE} ${TEST_MEDIA_DIR}/not_a_video.mp4
  VERBATIM)
# The muxer's legacy rotate tag counts the other way round: 270 writes the
# display matrix a phone writes for a portrait video (turn 90 degrees clockwise).
add_custom_command(
  OUTPUT ${TEST_MEDIA_DIR}/portrait.mov
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TEST_MEDIA_DIR}
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i ${picture} -c:v libx265
          -x265-params log-level=none -pix_fmt yuv420p
          -vf "setpts='if(lt(N,15),N/30,0.5+(N-15)/10)/TB'" -fps_mode vfr
          ${TEST_MEDIA_DIR}/portrait_upright.mov
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -i ${TEST_MEDIA_DIR}/portrait_upright.mov -c copy
          -metadata:s:v:0 rotate=270 ${TEST_MEDIA_DIR}/portrait.mov
  VERBATIM)
# Tiny 10 fps pictures for the decoder's and the trimmer's edge cases: four
# frames only (the H.264 decoder still holds some when the file ends), and
# 20 s files with one keyframe, without sound, with three sound tracks, with
# PCM sound in a MOV, and a 7 MB MPEG-TS whose sound comes after the 5 MB the
# opening reads and goes before the end it reads for the duration (segments
# back to back: the middle one brings a stream the opening never saw).
set(tiny "color=c=blue:s=64x36:r=10")
set(noise "nullsrc=s=320x240:r=10")
set(noisy ",geq=random(1)*255:128:128")
set(tone "sine=frequency=440:sample_rate=8000")
add_custom_command(
  OUTPUT ${TEST_MEDIA_DIR}/four_frames.mp4 ${TEST_MEDIA_DIR}/one_keyframe.mp4
         ${TEST_MEDIA_DIR}/video_only.mp4 ${TEST_MEDIA_DIR}/three_sounds.mp4
         ${TEST_MEDIA_DIR}/pcm_sound.mov ${TEST_MEDIA_DIR}/late_sound.ts
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TEST_MEDIA_DIR}
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i ${tiny}:d=0.4 -c:v libx264 -pix_fmt yuv420p
          ${TEST_MEDIA_DIR}/four_frames.mp4
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i ${tiny}:d=20 -f lavfi -i ${tone}:duration=20
          -c:v libx264 -g 1000 -pix_fmt yuv420p -c:a aac ${TEST_MEDIA_DIR}/one_keyframe.mp4
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i ${tiny}:d=20 -c:v libx264 -pix_fmt yuv420p
          ${TEST_MEDIA_DIR}/video_only.mp4
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i ${tiny}:d=20 -f lavfi -i ${tone}:duration=20
          -f lavfi -i ${tone}:duration=20 -f lavfi -i ${tone}:duration=20
          -map 0 -map 1 -map 2 -map 3 -c:v libx264 -pix_fmt yuv420p -c:a aac
          ${TEST_MEDIA_DIR}/three_sounds.mp4
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i ${tiny}:d=20 -f lavfi -i ${tone}:duration=20
          -c:v mpeg4 -c:a pcm_s16le ${TEST_MEDIA_DIR}/pcm_sound.mov
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i ${noise}:d=6${noisy} -c:v libx264 -qp 0 -pix_fmt yuv420p
          -f mpegts ${TEST_MEDIA_DIR}/silent_start.ts
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i color=c=blue:s=320x240:r=10:d=3
          -f lavfi -i ${tone}:duration=3 -c:v libx264 -pix_fmt yuv420p -c:a aac
          -output_ts_offset 6.3 -f mpegts ${TEST_MEDIA_DIR}/sound_middle.ts
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i ${noise}:d=0.4${noisy} -c:v libx264 -qp 0 -pix_fmt yuv420p
          -output_ts_offset 9.5 -f mpegts ${TEST_MEDIA_DIR}/silent_end.ts
  COMMAND sh -c "cat silent_start.ts sound_middle.ts silent_end.ts > late_sound.ts"
  WORKING_DIRECTORY ${TEST_MEDIA_DIR}
  VERBATIM)
# Two photos for the web pages' tests: a warm cover and a cool page.
add_custom_command(
  OUTPUT ${TEST_MEDIA_DIR}/cover.jpg ${TEST_MEDIA_DIR}/page.jpg
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TEST_MEDIA_DIR}
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i color=c=orange:s=300x400:d=1 -frames:v 1
          ${TEST_MEDIA_DIR}/cover.jpg
  COMMAND ${FFMPEG_PROGRAM} ${quiet} -f lavfi -i color=c=seagreen:s=300x400:d=1 -frames:v 1
          ${TEST_MEDIA_DIR}/page.jpg
  VERBATIM)
add_custom_target(test_media DEPENDS ${TEST_MEDIA_DIR}/landscape.mp4 ${TEST_MEDIA_DIR}/portrait.mov
  ${TEST_MEDIA_DIR}/cover.jpg ${TEST_MEDIA_DIR}/four_frames.mp4
  ${TEST_MEDIA_DIR}/late_sound.ts)
