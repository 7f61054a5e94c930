#!/bin/bash
# Makes the player's sample clips from lavfi sources: make-media.sh FFMPEG OUTDIR TS_SHIFT
# (TS_SHIFT: the ts-shift tool, which moves one stream's timestamps without moving a packet)
set -euo pipefail
ffmpeg=$1
out=$2
tsShift=$3
mkdir -p "$out"
run() { "$ffmpeg" -hide_banner -loglevel error -nostdin -y "$@"; }

# Black and silent but for a white frame and a 40 ms tone at each whole second.
flash="color=c=black:s=320x240:r=25:d=5,geq=lum='if(lt(mod(T\,1)\,0.04)\,235\,16)':cb=128:cr=128"
tone="aevalsrc=exprs='if(lt(mod(t\,1)\,0.04)\,0.5*sin(2*PI*1000*t)\,0)|if(lt(mod(t\,1)\,0.04)\,0.5*sin(2*PI*1000*t)\,0)':s=48000:d=5"
h264=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -keyint_min 25 -sc_threshold 0 -bf 0)

run -f lavfi -i "$flash" -f lavfi -i "$tone" "${h264[@]}" -c:a aac -b:a 96k -movflags +faststart "$out/sync.mp4"
run -f lavfi -i "$flash" "${h264[@]}" -an -movflags +faststart "$out/sync-silent.mp4"
run -f lavfi -i "$flash" -f lavfi -i "$tone" "${h264[@]}" -c:a aac -b:a 96k -f mpegts "$out/sync.ts"
run -f lavfi -i "$flash" "${h264[@]}" -an -f h264 "$out/sync.h264"
run -f lavfi -i "testsrc2=s=320x240:r=25:d=2" -c:v libx264 -preset veryfast -pix_fmt yuv444p -g 25 "$out/yuv444.mp4"
# A solid colour whose drawn rectangle a test measures.
run -f lavfi -i "color=c=red:s=64x32:r=25:d=1" -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 "$out/solid-64x32.mp4"
# Audio only, with a cover picture.
run -f lavfi -i "color=c=blue:s=48x48:d=1" -frames:v 1 "$out/cover.jpg"
run -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3" -i "$out/cover.jpg" -map 0:a -map 1:v \
    -c:a aac -b:a 96k -c:v copy -disposition:v attached_pic -ac 2 "$out/cover.m4a"
rm -f "$out/cover.jpg"

# Two recorded lessons of 30 s at 640x360 with sound (teacher video and courseware), a
# thumbnail every 5 s cut from the teacher video, and the movie player's HLS sample.
lesson=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -c:a aac -b:a 64k -movflags +faststart)
run -f lavfi -i "testsrc2=s=640x360:r=25:d=30" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" \
    -ac 2 "${lesson[@]}" "$out/lesson-teacher.mp4"
run -f lavfi -i "smptehdbars=s=640x360:r=25:d=30" -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=30" \
    -ac 2 "${lesson[@]}" "$out/lesson-courseware.mp4"
mkdir -p "$out/thumbs"
for n in 0 1 2 3 4 5 6; do
    second=$((n * 5))
    [ "$second" -ge 30 ] && second=29
    run -ss "$second" -i "$out/lesson-teacher.mp4" -frames:v 1 -vf scale=120:68 "$out/thumbs/lesson-0$n.jpg"
done
mkdir -p "$out/hls"
run -f lavfi -i "testsrc2=s=640x360:r=25:d=12" -f lavfi -i "sine=frequency=550:sample_rate=48000:duration=12" \
    -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -c:a aac -b:a 64k \
    -f hls -hls_time 4 -hls_list_size 0 -hls_segment_filename "$out/hls/sample-%d.ts" "$out/hls/sample.m3u8"

# Sound that changes shape on the way: two MPEG-TS clips of 3 s joined end to end (the second's
# timestamps go on from the first's), stereo then mono at 48 kHz, and mono at 22.05 kHz then
# stereo at 48 kHz, over a small picture.
joined() {
    local name=$1 first=$2 second=$3
    run -f lavfi -i "testsrc2=s=64x48:r=25:d=3" -f lavfi -i "sine=frequency=440:duration=3:$first" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -c:a aac -b:a 64k -f mpegts "$out/$name-a.ts"
    run -f lavfi -i "testsrc2=s=64x48:r=25:d=3" -f lavfi -i "sine=frequency=660:duration=3:$second" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -c:a aac -b:a 64k -output_ts_offset 3 \
        -f mpegts "$out/$name-b.ts"
    cat "$out/$name-a.ts" "$out/$name-b.ts" >"$out/$name.ts"
    rm -f "$out/$name-a.ts" "$out/$name-b.ts"
}
joined join-layout "sample_rate=48000,pan=stereo|c0=c0|c1=c0" "sample_rate=48000"
joined join-rate "sample_rate=22050" "sample_rate=48000,pan=stereo|c0=c0|c1=c0"
joined join-rate-8k "sample_rate=44100" "sample_rate=8000"
# A picture whose size changes on the way: 2 s of blue at 4:3, then 2 s of red at 16:9.
run -f lavfi -i "color=c=blue:s=64x48:r=25:d=2" "${h264[@]}" -an -f mpegts "$out/join-size-a.ts"
run -f lavfi -i "color=c=red:s=128x72:r=25:d=2" "${h264[@]}" -an -output_ts_offset 2 -f mpegts "$out/join-size-b.ts"
cat "$out/join-size-a.ts" "$out/join-size-b.ts" >"$out/join-size.ts"
rm -f "$out/join-size-a.ts" "$out/join-size-b.ts"

# MPEG-TS with B-frames as the tool encodes H.264 by default (a keyframe every 10 s): 12 s, and
# 8 s with its one keyframe; and with a 2 s group.
bframes() {
    local name=$1 seconds=$2
    shift 2
    run -f lavfi -i "testsrc2=s=64x48:r=25:d=$seconds" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
        -c:v libx264 -pix_fmt yuv420p "$@" -c:a aac -b:a 64k -ac 2 -f mpegts "$out/$name"
}
bframes bframes-12s.ts 12
bframes bframes-8s.ts 8
bframes bframes-2s-group.ts 6 -g 50
# HLS in 4 s segments of 1 s groups.
mkdir -p "$out/hls-1s"
run -f lavfi -i "testsrc2=s=64x48:r=25:d=12" "${h264[@]}" -an \
    -f hls -hls_time 4 -hls_list_size 0 -hls_segment_filename "$out/hls-1s/clip-%d.ts" "$out/hls-1s/clip.m3u8"

# Ten seconds whose first second of sound is louder (0.5) than the rest (0.2), a keyframe every
# 2 s as the tool encodes H.264 by default (B-frames): mp4, MPEG-TS, and HLS in 2 s segments.
loud=(-f lavfi -i "testsrc2=s=64x48:r=25:d=10"
    -f lavfi -i "aevalsrc=exprs='if(lt(t\,1)\,0.5\,0.2)*sin(2*PI*440*t)':s=48000:d=10" -ac 2
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -c:a aac -b:a 64k)
run "${loud[@]}" -movflags +faststart "$out/loud-start.mp4"
run "${loud[@]}" -f mpegts "$out/loud-start.ts"
mkdir -p "$out/hls-loud-start"
run "${loud[@]}" -f hls -hls_time 2 -hls_list_size 0 -hls_segment_filename "$out/hls-loud-start/clip-%d.ts" \
    "$out/hls-loud-start/clip.m3u8"

# Slides: a picture every 5 s (120 s: more pictures than a codec with the most threads holds back,
# so one picture at a time comes out of it), and one a second (20 s), each picture a keyframe.
slides=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 1 -an -movflags +faststart)
run -f lavfi -i "testsrc2=s=160x120:r=1/5:d=120" "${slides[@]}" "$out/slides-5s.mp4"
run -f lavfi -i "testsrc2=s=160x120:r=1:d=20" "${slides[@]}" "$out/slides-1s.mp4"
# Slides over a voice: 20 s of a steady tone under a picture every 5 s, and every second.
voiced=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 1 -c:a aac -b:a 64k -ac 2 -movflags +faststart)
for every in 5 1; do
    run -f lavfi -i "testsrc2=s=160x120:r=1/$every:d=20" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" \
        "${voiced[@]}" "$out/slides-${every}s-tone.mp4"
done
# Sound only, 30 s of a tone, as mp3 and m4a.
tone30=(-f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" -ac 2)
run "${tone30[@]}" -c:a libmp3lame -b:a 64k "$out/tone.mp3"
run "${tone30[@]}" -c:a aac -b:a 64k -movflags +faststart "$out/tone.m4a"
# 4 s of pictures and sound with the index at the end, past more bytes than a reader keeps to go
# back over: over http, a reader that found the index asks again for the pictures before it.
run -f lavfi -i "testsrc2=s=320x240:r=25:d=4" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=4" \
    -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -c:a aac -b:a 64k "$out/index-last.mp4"
# 3 s of pictures and 3.5 s of sound.
run -f lavfi -i "testsrc2=s=64x48:r=25:d=3" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=3.5" \
    -ac 2 "${h264[@]}" -c:a aac -b:a 64k -movflags +faststart "$out/sound-longer.mp4"
# Solid greys near black and white, in limited (yuv420p) and full range (yuvj420p).
for grey in 080808 F0F0F0; do
    for format in yuv420p yuvj420p; do
        run -f lavfi -i "color=c=0x$grey:s=64x32:r=25:d=1" -c:v libx264 -preset veryfast -pix_fmt $format \
            -g 25 "$out/grey-$grey-$format.mp4"
    done
done

# Recordings whose clock restarts on the way (a recorder restarted): two parts of a tone under a
# small picture, the second's timestamps starting again where the first's did: HLS of 8 s + 8 s
# with a discontinuity between, and MPEG-TS of 10 s + 10 s and of 30 s + 30 s joined end to end.
restartPart() {
    local file=$1 seconds=$2 frequency=$3
    run -f lavfi -i "testsrc2=s=64x48:r=25:d=$seconds" -f lavfi -i "sine=frequency=$frequency:sample_rate=48000:duration=$seconds" \
        -ac 2 "${h264[@]}" -c:a aac -b:a 64k -f mpegts "$file"
}
mkdir -p "$out/hls-restart"
restartPart "$out/hls-restart/clip-0.ts" 8 440
restartPart "$out/hls-restart/clip-1.ts" 8 660
printf '%s\n' '#EXTM3U' '#EXT-X-VERSION:3' '#EXT-X-TARGETDURATION:8' '#EXT-X-MEDIA-SEQUENCE:0' \
    '#EXTINF:8.0,' 'clip-0.ts' '#EXT-X-DISCONTINUITY' '#EXTINF:8.0,' 'clip-1.ts' '#EXT-X-ENDLIST' \
    >"$out/hls-restart/clip.m3u8"
# And HLS of 30 s + 30 s in 4 s segments, the second part's after a discontinuity.
mkdir -p "$out/hls-restart-30s"
for part in a b; do
    frequency=440
    [ "$part" = b ] && frequency=660
    run -f lavfi -i "testsrc2=s=64x48:r=25:d=30" -f lavfi -i "sine=frequency=$frequency:sample_rate=48000:duration=30" \
        -ac 2 "${h264[@]}" -c:a aac -b:a 64k -f hls -hls_time 4 -hls_list_size 0 \
        -hls_segment_filename "$out/hls-restart-30s/$part-%d.ts" "$out/hls-restart-30s/$part.m3u8"
done
{
    grep -v '^#EXT-X-ENDLIST' "$out/hls-restart-30s/a.m3u8"
    echo '#EXT-X-DISCONTINUITY'
    grep -v '^#EXTM3U\|^#EXT-X-VERSION\|^#EXT-X-TARGETDURATION\|^#EXT-X-MEDIA-SEQUENCE' "$out/hls-restart-30s/b.m3u8"
} >"$out/hls-restart-30s/clip.m3u8"
rm -f "$out/hls-restart-30s/a.m3u8" "$out/hls-restart-30s/b.m3u8"
for seconds in 10 30; do
    restartPart "$out/restart-a.ts" $seconds 440
    restartPart "$out/restart-b.ts" $seconds 660
    cat "$out/restart-a.ts" "$out/restart-b.ts" >"$out/restart-${seconds}s.ts"
    rm -f "$out/restart-a.ts" "$out/restart-b.ts"
done
# Restarted lessons whose later part is small in bytes beside the rest (the long parts padded to a
# constant rate, as a busy picture would make them): 20 s at 4 Mbit/s then 12 s, and 30 s + 1.5 s
# + 30 s, the long parts at 1 Mbit/s; the parts sound 440, 660 (and 880) Hz.
restartPart "$out/restart-a.ts" 20 440
run -i "$out/restart-a.ts" -c copy -muxrate 4000000 -f mpegts "$out/restart-big.ts"
restartPart "$out/restart-b.ts" 12 660
cat "$out/restart-big.ts" "$out/restart-b.ts" >"$out/restart-big-small.ts"
restartPart "$out/restart-a.ts" 30 440
run -i "$out/restart-a.ts" -c copy -muxrate 1000000 -f mpegts "$out/restart-big.ts"
restartPart "$out/restart-b.ts" 1.5 660
restartPart "$out/restart-c.ts" 30 880
run -i "$out/restart-c.ts" -c copy -muxrate 1000000 -f mpegts "$out/restart-big-c.ts"
cat "$out/restart-big.ts" "$out/restart-b.ts" "$out/restart-big-c.ts" >"$out/restart-short-middle.ts"
rm -f "$out/restart-a.ts" "$out/restart-b.ts" "$out/restart-c.ts" "$out/restart-big.ts" "$out/restart-big-c.ts"
# Plain MPEG-TS with B-frames as the tool encodes H.264 by default, 28 s padded to 4 Mbit/s (14 MB).
run -f lavfi -i "testsrc2=s=320x240:r=25:d=28" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=28" \
    -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 64k -muxrate 4000000 -f mpegts "$out/plain-14mb.ts"
# A tone whose sound lies 10 s behind its pictures (moved without moving a packet), 40 s: its
# clock starting at 1.4 s, so that the sound's starts just below the 33-bit clock's wrap, and its
# twin whose clock starts 20 s later (no wrap).
for start in 0 20; do
    run -f lavfi -i "testsrc2=s=64x48:r=25:d=40" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=40" \
        -ac 2 "${h264[@]}" -c:a aac -b:a 64k -output_ts_offset $start -f mpegts "$out/lag-source.ts"
    "$tsShift" "$out/lag-source.ts" "$out/lag-10s-from-$start.ts" audio 0 -10
done
mv "$out/lag-10s-from-0.ts" "$out/lag-10s-wrap.ts"
mv "$out/lag-10s-from-20.ts" "$out/lag-10s.ts"
# The same tone 30 s behind its pictures: the wrapped one's sound clock ends just below the wrap,
# near enough to the file's end that the container's duration, as the demuxer reckons it, spans
# the wrap; its twin's clock starts 40 s later.
for start in 0 40; do
    run -f lavfi -i "testsrc2=s=64x48:r=25:d=40" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=40" \
        -ac 2 "${h264[@]}" -c:a aac -b:a 64k -output_ts_offset $start -f mpegts "$out/lag-source.ts"
    "$tsShift" "$out/lag-source.ts" "$out/lag-30s-from-$start.ts" audio 0 -30
done
mv "$out/lag-30s-from-0.ts" "$out/lag-30s-wrap.ts"
mv "$out/lag-30s-from-40.ts" "$out/lag-30s.ts"
rm -f "$out/lag-source.ts"
# 20 s of a tone whose pictures stop from 5 s to 15 s (the sound read meanwhile runs 10 s ahead).
run -f lavfi -i "testsrc2=s=64x48:r=25:d=20" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" -ac 2 \
    -vf "select='not(between(t\,5\,15))'" -fps_mode passthrough "${h264[@]}" -c:a aac -b:a 64k -f mpegts \
    "$out/picture-gap.ts"
# Pictures starting 1 s after the sound (5 s of pictures from 1.0, 6 s of sound from 0), the
# sound's first second louder (0.5) than the rest (0.2).
run -f lavfi -i "testsrc2=s=64x48:r=25:d=5" "${h264[@]}" -an "$out/late-pictures.mp4"
run -f lavfi -i "aevalsrc=exprs='if(lt(t\,1)\,0.5\,0.2)*sin(2*PI*440*t)':s=48000:d=6" -ac 2 -c:a aac -b:a 64k \
    "$out/late-sound.m4a"
run -itsoffset 1 -i "$out/late-pictures.mp4" -i "$out/late-sound.m4a" -map 0:v -map 1:a -c copy -movflags +faststart \
    "$out/sound-first.mp4"
rm -f "$out/late-pictures.mp4" "$out/late-sound.m4a"
# MPEG-TS whose 33-bit clock wraps 12.34 s in (it starts at -12.34 s): 20 s, the sound's first
# second louder than the rest as above.
run -f lavfi -i "testsrc2=s=64x48:r=25:d=20" \
    -f lavfi -i "aevalsrc=exprs='if(lt(t\,1)\,0.5\,0.2)*sin(2*PI*440*t)':s=48000:d=20" -ac 2 \
    "${h264[@]}" -c:a aac -b:a 64k -output_ts_offset 95429.977688 -f mpegts "$out/wrapped-clock.ts"

# A steady tone under small pictures, 64x48, as MPEG-TS, whose timestamps are then moved without
# moving a packet: the sound behind its pictures by 10 s and 20 s all through (the pictures moved
# forward, so the sound at a place in the file is that far behind them), and ahead by 10 s.
toneTs() {
    local file=$1 seconds=$2
    run -f lavfi -i "testsrc2=s=64x48:r=25:d=$seconds" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
        -ac 2 "${h264[@]}" -c:a aac -b:a 64k -f mpegts "$file"
}
toneTs "$out/tone-14s.ts" 14
"$tsShift" "$out/tone-14s.ts" "$out/sound-behind-10s.ts" video 0 10
toneTs "$out/tone-24s.ts" 24
"$tsShift" "$out/tone-24s.ts" "$out/sound-behind-20s.ts" video 0 20
toneTs "$out/tone-16s.ts" 16
"$tsShift" "$out/tone-16s.ts" "$out/sound-ahead-10s.ts" audio 0 10
# 16 s of the flashing pictures whose sound (a tone at each whole second) starts 10 s after them,
# its packets where its time lies: further in than the open's look at the streams reads.
run -f lavfi -i "color=c=black:s=64x48:r=25:d=16,drawbox=enable='lt(mod(t\,1)\,0.04)':color=white:t=fill" -itsoffset 10 \
    -f lavfi -i "aevalsrc=exprs='if(lt(mod(t\,1)\,0.04)\,0.5*sin(2*PI*1000*t)\,0)':s=48000:d=6" -map 0:v -map 1:a \
    "${h264[@]}" -c:a aac -b:a 64k -ac 2 -f mpegts "$out/sound-late-10s.ts"
# The sound alone jumping back, and forward, by 8 s at 10 s of 20.
toneTs "$out/tone-20s.ts" 20
"$tsShift" "$out/tone-20s.ts" "$out/sound-jump-back.ts" audio 10 -8
"$tsShift" "$out/tone-20s.ts" "$out/sound-jump-forward.ts" audio 10 8
rm -f "$out/tone-14s.ts" "$out/tone-24s.ts" "$out/tone-16s.ts" "$out/tone-20s.ts"
# The pictures alone jumping 6 s forward at 6 s of 14 (a capture paused while the narration went
# on): a white picture and a 40 ms tone at each whole second, as sync.mp4, at 64x48.
run -f lavfi -i "color=c=black:s=64x48:r=25:d=14,geq=lum='if(lt(mod(T\,1)\,0.04)\,235\,16)':cb=128:cr=128" \
    -f lavfi -i "${tone/d=5/d=14}" "${h264[@]}" -c:a aac -b:a 96k -f mpegts "$out/flash-14s.ts"
"$tsShift" "$out/flash-14s.ts" "$out/picture-pause.ts" video 6 6
rm -f "$out/flash-14s.ts"
# Pictures starting 3 s after the sound (5 s of pictures from 3.0, 8 s of sound from 0), the
# sound's first second louder (0.5) than the rest (0.2).
run -f lavfi -i "testsrc2=s=64x48:r=25:d=5" "${h264[@]}" -an "$out/late-pictures.mp4"
run -f lavfi -i "aevalsrc=exprs='if(lt(t\,1)\,0.5\,0.2)*sin(2*PI*440*t)':s=48000:d=8" -ac 2 -c:a aac -b:a 64k \
    "$out/late-sound.m4a"
run -itsoffset 3 -i "$out/late-pictures.mp4" -i "$out/late-sound.m4a" -map 0:v -map 1:a -c copy -movflags +faststart \
    "$out/pictures-late-3s.mp4"
rm -f "$out/late-pictures.mp4" "$out/late-sound.m4a"
# Slides over a voice, a picture every 5 s and every 10 s for 20 s, the voice's first second
# louder than the rest as above: mp4, MPEG-TS (which gives no believable frame rate) and HLS.
for every in 5 10; do
    voice=(-f lavfi -i "testsrc2=s=64x48:r=1/$every:d=20"
           -f lavfi -i "aevalsrc=exprs='if(lt(t\,1)\,0.5\,0.2)*sin(2*PI*440*t)':s=48000:d=20"
           -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 1 -c:a aac -b:a 64k -ac 2)
    run "${voice[@]}" -movflags +faststart "$out/slides-${every}s-voice.mp4"
    run "${voice[@]}" -f mpegts "$out/slides-${every}s-voice.ts"
    mkdir -p "$out/hls-slides-${every}s"
    run "${voice[@]}" -f hls -hls_time 4 -hls_list_size 0 \
        -hls_segment_filename "$out/hls-slides-${every}s/clip-%d.ts" "$out/hls-slides-${every}s/clip.m3u8"
done

# A lesson of 30 s in HLS of fragmented MP4 (an init section and .m4s segments of 4 s), H.264 with
# B-frames as the tool encodes it by default, a keyframe every 2 s, and a 440 Hz tone.
mkdir -p "$out/hls-fmp4"
run -f lavfi -i "testsrc2=s=640x360:r=25:d=30" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" \
    -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -c:a aac -b:a 64k \
    -f hls -hls_time 4 -hls_list_size 0 -hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4 \
    -hls_segment_filename "$out/hls-fmp4/clip-%d.m4s" "$out/hls-fmp4/clip.m3u8"
# Three recordings of 10, 14 and 10 s in HLS of fragmented MP4, each with its own init section and
# its clock starting again (a recorder restarted), the later two after a discontinuity.
mkdir -p "$out/hls-fmp4-parts"
parts=(a:10:440 b:14:550 c:10:660)
for entry in "${parts[@]}"; do
    IFS=: read -r part seconds frequency <<<"$entry"
    run -f lavfi -i "testsrc2=s=64x48:r=25:d=$seconds" \
        -f lavfi -i "sine=frequency=$frequency:sample_rate=48000:duration=$seconds" -ac 2 \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 25 -c:a aac -b:a 64k \
        -f hls -hls_time 4 -hls_list_size 0 -hls_segment_type fmp4 -hls_fmp4_init_filename "$part-init.mp4" \
        -hls_segment_filename "$out/hls-fmp4-parts/$part-%d.m4s" "$out/hls-fmp4-parts/$part.m3u8"
done
{
    printf '%s\n' '#EXTM3U' '#EXT-X-VERSION:7' '#EXT-X-TARGETDURATION:4' '#EXT-X-MEDIA-SEQUENCE:0'
    for entry in "${parts[@]}"; do
        part=${entry%%:*}
        [ "$part" = a ] || echo '#EXT-X-DISCONTINUITY'
        grep -v '^#EXTM3U\|^#EXT-X-VERSION\|^#EXT-X-TARGETDURATION\|^#EXT-X-MEDIA-SEQUENCE\|^#EXT-X-ENDLIST' \
            "$out/hls-fmp4-parts/$part.m3u8"
    done
    echo '#EXT-X-ENDLIST'
} >"$out/hls-fmp4-parts/clip.m3u8"
rm -f "$out"/hls-fmp4-parts/[abc].m3u8
# HLS of 8 s + 8 s whose second part's clock goes on 3 s after the first's end (the recording
# paused), after a discontinuity: the playlist's time has no gap.
mkdir -p "$out/hls-restart-gap"
restartPart "$out/hls-restart-gap/clip-0.ts" 8 440
run -f lavfi -i "testsrc2=s=64x48:r=25:d=8" -f lavfi -i "sine=frequency=660:sample_rate=48000:duration=8" \
    -ac 2 "${h264[@]}" -c:a aac -b:a 64k -output_ts_offset 11 -f mpegts "$out/hls-restart-gap/clip-1.ts"
printf '%s\n' '#EXTM3U' '#EXT-X-VERSION:3' '#EXT-X-TARGETDURATION:8' '#EXT-X-MEDIA-SEQUENCE:0' \
    '#EXTINF:8.0,' 'clip-0.ts' '#EXT-X-DISCONTINUITY' '#EXTINF:8.0,' 'clip-1.ts' '#EXT-X-ENDLIST' \
    >"$out/hls-restart-gap/clip.m3u8"

# fMP4 HLS as packagers also make it (4 s segments, a keyframe every 2 s, B-frames, a 440 Hz tone,
# 30 s): packed in one file, the init section and each segment a byte range of it; and in segment
# files AES-128 encrypted (CBC, each segment's IV its sequence number, the init section clear),
# the key beside them (its 16 bytes "0123456://9a.m4s", so that a playlist can also list it as
# a data: address that both the HLS reader and ours take whole).
fmp4=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 50 -c:a aac -b:a 64k -ac 2
    -f hls -hls_time 4 -hls_list_size 0 -hls_segment_type fmp4)
lesson30=(-f lavfi -i "testsrc2=s=96x54:r=25:d=30" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30")
mkdir -p "$out/hls-fmp4-packed"
run "${lesson30[@]}" "${fmp4[@]}" -hls_flags single_file -hls_segment_filename "$out/hls-fmp4-packed/clip.m4s" \
    "$out/hls-fmp4-packed/clip.m3u8"
mkdir -p "$out/hls-fmp4-keyed"
run "${lesson30[@]}" "${fmp4[@]}" -hls_fmp4_init_filename init.mp4 \
    -hls_segment_filename "$out/hls-fmp4-keyed/clip-%d.m4s" "$out/hls-fmp4-keyed/clip.m3u8"
key=303132333435363a2f2f39612e6d3473
printf "$(printf '%s' "$key" | sed 's/../\\x&/g')" >"$out/hls-fmp4-keyed/clip.key"
for segment in "$out"/hls-fmp4-keyed/clip-*.m4s; do
    n=${segment##*-}
    n=${n%.m4s}
    openssl enc -aes-128-cbc -K "$key" -iv "$(printf '%032x' "$n")" -in "$segment" -out "$segment.enc"
    mv "$segment.enc" "$segment"
done
sed -i 's|^#EXT-X-MAP:.*|&\n#EXT-X-KEY:METHOD=AES-128,URI="clip.key"|' "$out/hls-fmp4-keyed/clip.m3u8"
# Packed fMP4 HLS of two recordings of 12 s, each its own file and init section, the second's clock
# starting again after a discontinuity (660 Hz).
mkdir -p "$out/hls-fmp4-packed-parts"
for entry in a:440 b:660; do
    IFS=: read -r part frequency <<<"$entry"
    run -f lavfi -i "testsrc2=s=96x54:r=25:d=12" -f lavfi -i "sine=frequency=$frequency:sample_rate=48000:duration=12" \
        "${fmp4[@]}" -hls_flags single_file -hls_segment_filename "$out/hls-fmp4-packed-parts/$part.m4s" \
        "$out/hls-fmp4-packed-parts/$part.m3u8"
done
{
    grep -v '^#EXT-X-ENDLIST' "$out/hls-fmp4-packed-parts/a.m3u8"
    echo '#EXT-X-DISCONTINUITY'
    grep -v '^#EXTM3U\|^#EXT-X-VERSION\|^#EXT-X-TARGETDURATION\|^#EXT-X-MEDIA-SEQUENCE' "$out/hls-fmp4-packed-parts/b.m3u8"
} >"$out/hls-fmp4-packed-parts/clip.m3u8"
rm -f "$out/hls-fmp4-packed-parts/a.m3u8" "$out/hls-fmp4-packed-parts/b.m3u8"
# fMP4 HLS of two recordings of 12 s whose picture rates differ (so do their tracks' timescales),
# the second after a discontinuity: 30 then 25 pictures a second at one size (clip.m3u8), and at
# a larger size then a smaller (resized.m3u8); 440 then 660 Hz.
mkdir -p "$out/hls-fmp4-rates"
for entry in a:96x54:30:440 b:96x54:25:660 c:192x108:30:440; do
    IFS=: read -r part size rate frequency <<<"$entry"
    run -f lavfi -i "testsrc2=s=$size:r=$rate:d=12" -f lavfi -i "sine=frequency=$frequency:sample_rate=48000:duration=12" \
        "${fmp4[@]}" -g $((rate * 2)) -hls_fmp4_init_filename "$part-init.mp4" \
        -hls_segment_filename "$out/hls-fmp4-rates/$part-%d.m4s" "$out/hls-fmp4-rates/$part.m3u8"
done
for pair in clip:a resized:c; do
    IFS=: read -r name first <<<"$pair"
    {
        grep -v '^#EXT-X-ENDLIST' "$out/hls-fmp4-rates/$first.m3u8"
        echo '#EXT-X-DISCONTINUITY'
        grep -v '^#EXTM3U\|^#EXT-X-VERSION\|^#EXT-X-TARGETDURATION\|^#EXT-X-MEDIA-SEQUENCE' "$out/hls-fmp4-rates/b.m3u8"
    } >"$out/hls-fmp4-rates/$name.m3u8"
done
rm -f "$out"/hls-fmp4-rates/[abc].m3u8
# The packed fMP4 lesson above (hls-fmp4-packed) with each byte range, its init section's too,
# AES-128 encrypted on its own (CBC, PKCS#7 padding): with an IV in the playlist (iv.m3u8,
# iv.m4s), and without one (seq.m3u8, seq.m4s: each segment's IV its sequence number, the init
# section's that of the segment after it); and iv.m4s's ranges after a clear init section of a file
# of its own, the key's tag after it (clear-init.m3u8); the key in clip.key.
packedKeyed=$out/hls-fmp4-packed-keyed
mkdir -p "$packedKeyed"
packedKey=00112233445566778899aabbccddeeff
packedIv=0f0e0d0c0b0a09080706050403020100
printf "$(printf '%s' "$packedKey" | sed 's/../\\x&/g')" >"$packedKeyed/clip.key"
for variant in iv seq; do
    : >"$packedKeyed/$variant.m4s"
    sequence=0
    range=
    # Encrypts LENGTH@OFFSET of the packed file onto the end of the variant's; prints its new range.
    place() {
        local length=${1%@*} offset=${1#*@} iv=$packedIv before
        [ "$variant" = iv ] || iv=$(printf '%032x' "$sequence")
        before=$(stat -c %s "$packedKeyed/$variant.m4s")
        tail -c +$((offset + 1)) "$out/hls-fmp4-packed/clip.m4s" | head -c "$length" |
            openssl enc -aes-128-cbc -K "$packedKey" -iv "$iv" >>"$packedKeyed/$variant.m4s"
        echo "$(($(stat -c %s "$packedKeyed/$variant.m4s") - before))@$before"
    }
    while IFS= read -r line; do
        case $line in
        '#EXT-X-MEDIA-SEQUENCE:'*)
            echo "$line"
            if [ "$variant" = iv ]; then
                echo "#EXT-X-KEY:METHOD=AES-128,URI=\"clip.key\",IV=0x$packedIv"
            else
                echo '#EXT-X-KEY:METHOD=AES-128,URI="clip.key"'
            fi
            ;;
        '#EXT-X-MAP:'*)
            mapRange=${line#*BYTERANGE=\"}
            echo "#EXT-X-MAP:URI=\"$variant.m4s\",BYTERANGE=\"$(place "${mapRange%\"*}")\""
            ;;
        '#EXT-X-BYTERANGE:'*) range=${line#*:} ;;
        '#'*) echo "$line" ;;
        *)
            echo "#EXT-X-BYTERANGE:$(place "$range")"
            echo "$variant.m4s"
            sequence=$((sequence + 1))
            ;;
        esac
    done <"$out/hls-fmp4-packed/clip.m3u8" >"$packedKeyed/$variant.m3u8"
done
head -c "$(grep '^#EXT-X-MAP' "$out/hls-fmp4-packed/clip.m3u8" | sed 's/.*BYTERANGE="\([0-9]*\)@0".*/\1/')" \
    "$out/hls-fmp4-packed/clip.m4s" >"$packedKeyed/clear-init.mp4"
{
    grep -v '^#EXT-X-KEY\|^#EXT-X-MAP' "$packedKeyed/iv.m3u8" | sed '/^#EXT-X-MEDIA-SEQUENCE/q'
    echo '#EXT-X-MAP:URI="clear-init.mp4"'
    grep '^#EXT-X-KEY' "$packedKeyed/iv.m3u8"
    sed -n '/^#EXT-X-MAP/,$p' "$packedKeyed/iv.m3u8" | tail -n +2
} >"$packedKeyed/clear-init.m3u8"

# Restarted MPEG-TS lessons whose later parts the look across the file cannot see: 2 s of
# lossless noise at 640x360 (nearly all the bytes) and 10 s of still colour under a 440 Hz tone,
# the still going on from the noise's clock, then parts whose clocks start again, together fewer
# bytes than the look's places lie apart: one of 10 s at 640x360 (660 Hz, 250 kbit/s), or one of
# 1.5 s (660 Hz) and one of 10 s (880 Hz) at 160x120 and 100 kbit/s.
mkdir -p "$out/unseen-parts"
unseenPart() {
    local picture=$1 tone=$2 seconds=$3 to=$4
    shift 4
    run -f lavfi -i "$picture" -f lavfi -i "sine=f=$tone:d=$seconds" "$@" \
        -preset ultrafast -g 25 -c:a aac -b:a 24k -ac 1 -f mpegts "$to"
}
unseen="$out/unseen-parts"
unseenPart "nullsrc=s=640x360:r=25:d=2,geq=lum='random(1)*255':cb=128:cr=128" 440 2 "$unseen/noise.ts" \
    -pix_fmt yuv420p -c:v libx264 -qp 0
unseenPart "color=c=0x3060a0:s=640x360:r=25:d=10" 440 10 "$unseen/still.ts" -c:v libx264 -output_ts_offset 2
unseenPart "testsrc=s=640x360:r=25:d=10" 660 10 "$unseen/one-1.ts" -c:v libx264 -b:v 250k
unseenPart "testsrc=s=160x120:r=25:d=1.5" 660 1.5 "$unseen/two-1.ts" -c:v libx264 -b:v 100k
unseenPart "testsrc=s=160x120:r=25:d=10" 880 10 "$unseen/two-2.ts" -c:v libx264 -b:v 100k
cat "$unseen/noise.ts" "$unseen/still.ts" "$unseen/one-1.ts" >"$unseen/one-restart.ts"
cat "$unseen/noise.ts" "$unseen/still.ts" "$unseen/two-1.ts" "$unseen/two-2.ts" >"$unseen/two-restarts.ts"
rm -f "$unseen"/noise.ts "$unseen"/still.ts "$unseen"/one-1.ts "$unseen"/two-[12].ts

# Lessons of the same kind whose later parts run on in their own clock past where the first
# part's ends, so that the look across the file reads them as the first part's end: 10 s of
# lossless noise at 208x156 and 10 s of still colour (440 Hz), then parts of 0.6 s (160x120,
# 550 Hz), 0.6 s (176x132, 660 Hz) and 30 s (224x168, 880 Hz), each clock starting again; and
# 6 s of noise and 9 s of colour, then one restarted part of 15 s (224x168, 880 Hz).
unseenPart "nullsrc=s=208x156:r=25:d=10,geq=lum='random(1)*255':cb='random(2)*255':cr='random(3)*255'" 440 10 \
    "$unseen/noise.ts" -pix_fmt yuv420p -c:v libx264 -qp 0
unseenPart "color=c=0x3060a0:s=208x156:r=25:d=10" 440 10 "$unseen/still.ts" -c:v libx264 -output_ts_offset 10
unseenPart "testsrc=s=160x120:r=25:d=0.6" 550 0.6 "$unseen/short-1.ts" -c:v libx264 -b:v 20k
unseenPart "testsrc=s=176x132:r=25:d=0.6" 660 0.6 "$unseen/short-2.ts" -c:v libx264 -b:v 20k
unseenPart "testsrc=s=224x168:r=25:d=30" 880 30 "$unseen/long.ts" -c:v libx264 -b:v 20k
cat "$unseen/noise.ts" "$unseen/still.ts" "$unseen/short-1.ts" "$unseen/short-2.ts" "$unseen/long.ts" \
    >"$unseen/short-parts-long-last.ts"
unseenPart "nullsrc=s=208x156:r=25:d=6,geq=lum='random(1)*255':cb='random(2)*255':cr='random(3)*255'" 440 6 \
    "$unseen/noise.ts" -pix_fmt yuv420p -c:v libx264 -qp 0
unseenPart "color=c=0x3060a0:s=208x156:r=25:d=9" 440 9 "$unseen/still.ts" -c:v libx264 -output_ts_offset 6
unseenPart "testsrc=s=224x168:r=25:d=15" 880 15 "$unseen/long.ts" -c:v libx264 -b:v 20k
cat "$unseen/noise.ts" "$unseen/still.ts" "$unseen/long.ts" >"$unseen/noise-then-long.ts"
rm -f "$unseen"/noise.ts "$unseen"/still.ts "$unseen"/short-[12].ts "$unseen"/long.ts

# A lesson of four recordings (12 + 5 + 9 + 14 s) joined end to end, each clock starting again
# where the first's did, each part its own picture size and tone: which part plays is known by
# the pictures' width and the sound.
for entry in a:12:160x90:440 b:5:192x108:550 c:9:224x126:660 d:14:256x144:880; do
    IFS=: read -r part seconds size frequency <<<"$entry"
    run -f lavfi -i "testsrc2=s=$size:r=25:d=$seconds" -f lavfi -i "sine=frequency=$frequency:sample_rate=48000:duration=$seconds" \
        -ac 1 "${h264[@]}" -c:a aac -b:a 32k -f mpegts "$out/four-parts-$part.ts"
done
cat "$out"/four-parts-[abcd].ts >"$out/four-parts.ts"
rm -f "$out"/four-parts-[abcd].ts
