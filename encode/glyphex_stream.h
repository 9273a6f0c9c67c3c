/* glyphex_stream.h: plays a Glyphex frame stream (docs/stream-format.md) into
 * a frame buffer, one frame a call. Portable C99 that also compiles as C++;
 * no allocation, no recursion, no floating point. The state is the struct
 * below plus the caller's buffer of glyphex_stream_frame_bytes() bytes.
 *
 * Every byte of the stream is read through GLYPHEX_STREAM_READ(p), so a
 * stream kept in AVR flash is read with
 *     #define GLYPHEX_STREAM_READ(p) pgm_read_byte(p)
 * before this header is included. Any length or count in the data is checked
 * against the frame size and the end of the data before it is used: a
 * corrupt or truncated stream makes glyphex_stream_next return < 0 and is
 * never written outside the frame buffer.
 */
#ifndef GLYPHEX_STREAM_H
#define GLYPHEX_STREAM_H

#include <stdint.h>
#include <string.h>

#ifndef GLYPHEX_STREAM_READ
#define GLYPHEX_STREAM_READ(p) (*(const uint8_t *)(p))
#endif

/* The version written now; version 1 (a 20-byte header, frame time in whole
 * milliseconds) is still read. */
#define GLYPHEX_STREAM_VERSION 2
#define GLYPHEX_STREAM_HEADER_BYTES 26
#define GLYPHEX_STREAM_V1_HEADER_BYTES 20

/* Header flags. */
#define GLYPHEX_STREAM_LIT_ONE 0x01u   /* a 1 bit is a lit pixel */
#define GLYPHEX_STREAM_DURATIONS 0x02u /* every record states its frame time */

/* Record codes. */
#define GLYPHEX_STREAM_KEY 0x01u
#define GLYPHEX_STREAM_DELTA 0x02u
#define GLYPHEX_STREAM_REPEAT 0x80u /* | (count - 1), count 1..128 */

/* glyphex_stream_next's results. */
#define GLYPHEX_STREAM_FRAME 1
#define GLYPHEX_STREAM_END 0
#define GLYPHEX_STREAM_CORRUPT (-1)
#define GLYPHEX_STREAM_TRUNCATED (-2)

typedef struct glyphex_stream {
    const uint8_t *data;
    uint32_t size;
    uint32_t pos; /* the next record */
    uint16_t frame_bytes;
    uint16_t frame_count;
    uint16_t frame_index; /* frames delivered since the start */
    uint16_t duration_ms; /* how long the frame last delivered is shown */
    /* The bytes the last frame changed: changed_first..changed_last, or none
     * when changed_first > changed_last. */
    uint16_t changed_first;
    uint16_t changed_last;
    uint8_t repeats_left; /* frames still owed by a repeat record */
    uint8_t flags;        /* header flags; bit 7: a key frame has been read */
} glyphex_stream;

#define GLYPHEX_STREAM_KEYED_ 0x80u
#define GLYPHEX_STREAM_V2_ 0x40u /* a version 2 header: the frame time exact */

/* A C99 static assertion: the player keeps this in 2 KB of RAM. */
typedef char glyphex_stream_state_fits_[sizeof(glyphex_stream) <= 32 ? 1 : -1];

/* Writes byte b at dst and steps on, widening the changed span where it
 * differs. A macro, not a function, so a small chip's compiler never makes
 * the per-byte step a call. */
#define GLYPHEX_STREAM_STORE_(b)       \
    do {                               \
        if ((b) != *dst) {             \
            if (!first) first = dst;   \
            last = dst;                \
            *dst = (b);                \
        }                              \
        ++dst;                         \
    } while (0)

static inline uint16_t glyphex_stream_u16_(const uint8_t *p) {
    return (uint16_t)(GLYPHEX_STREAM_READ(p) | ((uint16_t)GLYPHEX_STREAM_READ(p + 1) << 8));
}

static inline uint32_t glyphex_stream_u32_(const uint8_t *p) {
    return (uint32_t)glyphex_stream_u16_(p) | ((uint32_t)glyphex_stream_u16_(p + 2) << 16);
}

/* 0, or < 0 when data does not start with a stream header this decoder reads. */
static inline int glyphex_stream_open(glyphex_stream *s, const uint8_t *data, uint32_t size) {
    uint16_t width, height;
    uint8_t version;
    memset(s, 0, sizeof *s);
    if (data == 0 || size < GLYPHEX_STREAM_V1_HEADER_BYTES) return GLYPHEX_STREAM_TRUNCATED;
    if (GLYPHEX_STREAM_READ(data) != 'G' || GLYPHEX_STREAM_READ(data + 1) != 'X' ||
        GLYPHEX_STREAM_READ(data + 2) != 'S' || GLYPHEX_STREAM_READ(data + 3) != 'T')
        return GLYPHEX_STREAM_CORRUPT;
    version = GLYPHEX_STREAM_READ(data + 4);
    if (version != 1 && version != 2) return GLYPHEX_STREAM_CORRUPT;
    if (version == 2) {
        if (size < GLYPHEX_STREAM_HEADER_BYTES) return GLYPHEX_STREAM_TRUNCATED;
        /* The frame time is numerator / denominator microseconds. */
        if (glyphex_stream_u16_(data + 24) == 0) return GLYPHEX_STREAM_CORRUPT;
    }
    width = glyphex_stream_u16_(data + 6);
    height = glyphex_stream_u16_(data + 8);
    s->frame_bytes = glyphex_stream_u16_(data + 10);
    /* Any rule packs at least 8 pixels a byte and pads a line to at most a
     * byte a pixel. */
    if (width == 0 || height == 0 || s->frame_bytes == 0 ||
        (uint32_t)s->frame_bytes * 8u < (uint32_t)width * height ||
        (uint32_t)s->frame_bytes > (uint32_t)width * height)
        return GLYPHEX_STREAM_CORRUPT;
    s->data = data;
    s->size = size;
    s->pos = version == 2 ? GLYPHEX_STREAM_HEADER_BYTES : GLYPHEX_STREAM_V1_HEADER_BYTES;
    s->frame_count = glyphex_stream_u16_(data + 14);
    s->flags = (uint8_t)((GLYPHEX_STREAM_READ(data + 5) & (GLYPHEX_STREAM_LIT_ONE | GLYPHEX_STREAM_DURATIONS)) |
                         (version == 2 ? GLYPHEX_STREAM_V2_ : 0u));
    s->duration_ms = glyphex_stream_u16_(data + 12);
    s->changed_first = 1;
    s->changed_last = 0;
    return 0;
}

/* Back to the first frame. */
static inline void glyphex_stream_rewind(glyphex_stream *s) {
    s->pos = (s->flags & GLYPHEX_STREAM_V2_) ? GLYPHEX_STREAM_HEADER_BYTES
                                             : GLYPHEX_STREAM_V1_HEADER_BYTES;
    s->frame_index = 0;
    s->repeats_left = 0;
    s->flags = (uint8_t)(s->flags & ~GLYPHEX_STREAM_KEYED_);
}

static inline uint16_t glyphex_stream_width(const glyphex_stream *s) {
    return glyphex_stream_u16_(s->data + 6);
}
static inline uint16_t glyphex_stream_height(const glyphex_stream *s) {
    return glyphex_stream_u16_(s->data + 8);
}
static inline uint16_t glyphex_stream_frame_bytes(const glyphex_stream *s) {
    return s->frame_bytes;
}
/* The header's frame time, rounded to whole milliseconds;
 * glyphex_stream_duration_us and _ms give the time of the frame last
 * delivered, which differs in a stream with durations and, frame by frame,
 * where a frame is no whole number of milliseconds. */
static inline uint16_t glyphex_stream_frame_ms(const glyphex_stream *s) {
    return glyphex_stream_u16_(s->data + 12);
}
static inline uint16_t glyphex_stream_frame_count(const glyphex_stream *s) {
    return s->frame_count;
}
/* Frame k's share of a clock whose frames last n / m units each:
 * floor((k + 1) n / m) - floor(k n / m), so that the shares of frames 0..k-1
 * add up to floor(k n / m) and a player that waits them never drifts. The
 * remainder of k n / m is built bit by bit in 32 bits; m < 2^26. */
static inline uint32_t glyphex_stream_share_(uint16_t k, uint32_t n, uint32_t m) {
    const uint32_t step = n % m;
    uint32_t r = 0;
    uint16_t bit;
    for (bit = 0x8000u; bit != 0; bit = (uint16_t)(bit >> 1)) {
        r <<= 1;
        if (r >= m) r -= m;
        if (k & bit) {
            r += step;
            if (r >= m) r -= m;
        }
    }
    return n / m + (r + step >= m ? 1u : 0u);
}

/* The frame last delivered (the first before any) in a version 2 stream
 * without durations: its share of the header's exact frame time, n / m. */
static inline uint32_t glyphex_stream_exact_(const glyphex_stream *s, uint32_t units) {
    const uint16_t k = s->frame_index > 0 ? (uint16_t)(s->frame_index - 1u) : 0u;
    return glyphex_stream_share_(k, glyphex_stream_u32_(s->data + 20),
                                 units * glyphex_stream_u16_(s->data + 24));
}

/* How long the frame last delivered is shown, in microseconds. Waited frame
 * after frame, the times add up exactly to the clip's: 30 fps gives 33333,
 * 33333, 33334, ... */
static inline uint32_t glyphex_stream_duration_us(const glyphex_stream *s) {
    if ((s->flags & GLYPHEX_STREAM_V2_) && !(s->flags & GLYPHEX_STREAM_DURATIONS))
        return glyphex_stream_exact_(s, 1u);
    return (uint32_t)s->duration_ms * 1000u;
}

/* The same in milliseconds, each frame's time rounded so that they still add
 * up to the clip's: 30 fps gives 33, 33, 34, ... */
static inline uint16_t glyphex_stream_duration_ms(const glyphex_stream *s) {
    if ((s->flags & GLYPHEX_STREAM_V2_) && !(s->flags & GLYPHEX_STREAM_DURATIONS)) {
        const uint32_t ms = glyphex_stream_exact_(s, 1000u);
        return ms > 0xFFFFu ? (uint16_t)0xFFFFu : (uint16_t)ms;
    }
    return s->duration_ms;
}
/* 1 when a 1 bit is a lit pixel, 0 when it is a dark one. */
static inline int glyphex_stream_lit_one(const glyphex_stream *s) {
    return (s->flags & GLYPHEX_STREAM_LIT_ONE) != 0;
}
/* 1 with the first and last byte the last frame changed, 0 when it changed
 * none (a repeat, or a frame equal to the one before). */
static inline int glyphex_stream_changed(const glyphex_stream *s, uint16_t *first,
                                         uint16_t *last) {
    if (s->changed_first > s->changed_last) return 0;
    *first = s->changed_first;
    *last = s->changed_last;
    return 1;
}

/* The tokens of a key or delta record, which cover the frame exactly, from
 * its first byte to its last:
 *   00nnnnnn          n+1 bytes unchanged (a key frame: zeros)
 *   010nnnnn B        n+1 times the byte B
 *   011nnnnn D        n+1 bytes copied from D bytes away (D a signed byte;
 *                     0x80 means a signed 16-bit LE distance follows)
 *   011nnnnn 00 OOO   n+1 bytes copied from the stream itself at offset OOO
 *                     (24-bit LE), all before this token: patterns seen
 *                     frames ago are found again without keeping them in RAM
 *   1nnnnnnn ...      n+1 literal bytes
 * A count field of all ones (63, 31) is followed by the run as a 16-bit LE
 * count instead, which is then at least that large. A copy reads the frame
 * being built: bytes before the current one are new, the others still those
 * of the frame before. A key frame copies from the frame only new bytes. */
static inline int glyphex_stream_tokens_(glyphex_stream *s, uint8_t *frame, int key) {
    /* Pointers and 16-bit counts: on an 8-bit MCU every 32-bit step in the
     * per-byte loops costs a frame several thousand cycles. */
    const uint8_t *const data = s->data;
    const uint8_t *p = data + s->pos;
    const uint8_t *const end = data + s->size;
    const uint16_t n = s->frame_bytes;
    uint8_t *dst = frame;
    uint8_t *const stop = frame + n;
    uint8_t *first = 0, *last = 0;
    while (dst < stop) {
        const uint8_t *const token_at = p;
        const uint16_t left = (uint16_t)(stop - dst);
        uint8_t token, value = 0;
        uint16_t run;
        if (p >= end) return GLYPHEX_STREAM_TRUNCATED;
        token = GLYPHEX_STREAM_READ(p);
        ++p;
        if (token & 0x80u) {
            run = (uint16_t)((token & 0x7Fu) + 1u);
            if (run > left) return GLYPHEX_STREAM_CORRUPT;
            if ((uint32_t)(end - p) < run) return GLYPHEX_STREAM_TRUNCATED;
            do {
                const uint8_t b = GLYPHEX_STREAM_READ(p);
                ++p;
                GLYPHEX_STREAM_STORE_(b);
            } while (--run);
            continue;
        }
        {
            const uint16_t limit = (token & 0x40u) ? 32u : 64u;
            run = (uint16_t)((token & (limit - 1u)) + 1u);
            if (run == limit) {
                if (end - p < 2) return GLYPHEX_STREAM_TRUNCATED;
                run = glyphex_stream_u16_(p);
                p += 2;
                if (run < limit) return GLYPHEX_STREAM_CORRUPT;
            }
        }
        if (run > left) return GLYPHEX_STREAM_CORRUPT;
        if ((token & 0x60u) == 0x60u) {
            const uint8_t *from;
            int16_t distance;
            if (p >= end) return GLYPHEX_STREAM_TRUNCATED;
            distance = (int8_t)GLYPHEX_STREAM_READ(p);
            ++p;
            if (distance == 0) {
                uint32_t offset;
                if (end - p < 3) return GLYPHEX_STREAM_TRUNCATED;
                offset = glyphex_stream_u16_(p) | ((uint32_t)GLYPHEX_STREAM_READ(p + 2) << 16);
                p += 3;
                if (offset > (uint32_t)(token_at - data) ||
                    (uint32_t)(token_at - data) - offset < run)
                    return GLYPHEX_STREAM_CORRUPT;
                from = data + offset;
                do {
                    const uint8_t b = GLYPHEX_STREAM_READ(from);
                    ++from;
                    GLYPHEX_STREAM_STORE_(b);
                } while (--run);
                continue;
            }
            if (distance == -128) {
                if (end - p < 2) return GLYPHEX_STREAM_TRUNCATED;
                distance = (int16_t)glyphex_stream_u16_(p);
                p += 2;
            }
            /* Inside the frame, never the byte itself, and in a key frame
             * only bytes it has written. */
            if (distance == 0 || (key && distance > 0) ||
                (distance < 0 && (uint16_t)(-(int32_t)distance) > (uint16_t)(dst - frame)) ||
                (distance > 0 && (uint16_t)distance > (uint16_t)(left - run)))
                return GLYPHEX_STREAM_CORRUPT;
            {
                const uint8_t *src = dst + distance;
                do {
                    const uint8_t b = *src++;
                    GLYPHEX_STREAM_STORE_(b);
                } while (--run);
            }
            continue;
        }
        if (token & 0x40u) {
            if (p >= end) return GLYPHEX_STREAM_TRUNCATED;
            value = GLYPHEX_STREAM_READ(p);
            ++p;
        } else if (!key) {
            dst += run; /* unchanged */
            continue;
        }
        do {
            if (value != *dst) {
                if (!first) first = dst;
                last = dst;
                *dst = value;
            }
            ++dst;
        } while (--run);
    }
    s->pos = (uint32_t)(p - data);
    s->changed_first = first ? (uint16_t)(first - frame) : 1u;
    s->changed_last = first ? (uint16_t)(last - frame) : 0u;
    return GLYPHEX_STREAM_FRAME;
}

/* 1: frame holds the next frame; 0: the stream has ended; < 0: corrupt or
 * truncated data (frame may then hold part of a frame). */
static inline int glyphex_stream_next(glyphex_stream *s, uint8_t *frame) {
    uint8_t code;
    if (s->data == 0) return GLYPHEX_STREAM_CORRUPT;
    if (s->frame_index >= s->frame_count) return GLYPHEX_STREAM_END;
    if (s->repeats_left > 0) {
        --s->repeats_left;
        ++s->frame_index;
        s->changed_first = 1;
        s->changed_last = 0;
        return GLYPHEX_STREAM_FRAME;
    }
    if (s->pos >= s->size) return GLYPHEX_STREAM_TRUNCATED;
    code = GLYPHEX_STREAM_READ(s->data + s->pos);
    ++s->pos;
    if (s->flags & GLYPHEX_STREAM_DURATIONS) {
        if (s->size - s->pos < 2u) return GLYPHEX_STREAM_TRUNCATED;
        s->duration_ms = glyphex_stream_u16_(s->data + s->pos);
        s->pos += 2;
    }
    if (code & GLYPHEX_STREAM_REPEAT) {
        /* Again what the buffer holds: only after a key frame filled it. */
        if (!(s->flags & GLYPHEX_STREAM_KEYED_)) return GLYPHEX_STREAM_CORRUPT;
        s->repeats_left = (uint8_t)(code & 0x7Fu);
        ++s->frame_index;
        s->changed_first = 1;
        s->changed_last = 0;
        return GLYPHEX_STREAM_FRAME;
    }
    if (code == GLYPHEX_STREAM_KEY) {
        const int r = glyphex_stream_tokens_(s, frame, 1);
        if (r < 0) return r;
        s->flags = (uint8_t)(s->flags | GLYPHEX_STREAM_KEYED_);
    } else if (code == GLYPHEX_STREAM_DELTA && (s->flags & GLYPHEX_STREAM_KEYED_)) {
        const int r = glyphex_stream_tokens_(s, frame, 0);
        if (r < 0) return r;
    } else {
        return GLYPHEX_STREAM_CORRUPT;
    }
    ++s->frame_index;
    return GLYPHEX_STREAM_FRAME;
}

#undef GLYPHEX_STREAM_STORE_

#endif /* GLYPHEX_STREAM_H */
