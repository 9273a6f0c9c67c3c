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

/* The version written now; versions 1 (a 20-byte header, frame time in whole
 * milliseconds) and 2 (byte tokens) are still read. */
#define GLYPHEX_STREAM_VERSION 3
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

/* Version 3 codes every pixel in one of 512 contexts and a block's flags in
 * 5 more, each an adaptive probability of one byte. */
#define GLYPHEX_STREAM_STATES 517u
#define GLYPHEX_STREAM_CHANGED_AT_ 512u /* 4: by the two blocks to the left */
#define GLYPHEX_STREAM_RAW_AT_ 516u

typedef struct glyphex_stream {
    const uint8_t *data;
    uint32_t size;
    uint32_t pos;         /* the next record */
    uint32_t duration_us; /* version 3 with durations: the frame last delivered */
    uint16_t frame_bytes;
    uint16_t frame_count;
    uint16_t frame_index; /* frames delivered since the start */
    uint16_t duration_ms; /* how long the frame last delivered is shown */
    /* The bytes the last frame changed: changed_first..changed_last, or none
     * when changed_first > changed_last. */
    uint16_t changed_first;
    uint16_t changed_last;
    uint16_t us_rest;     /* version 3 with durations: microseconds owed to the
                           * milliseconds, so that those add up too */
    uint8_t repeats_left; /* frames still owed by a repeat record */
    uint8_t flags;        /* header flags; bit 7: a key frame has been read */
    uint8_t version;
    uint8_t states[GLYPHEX_STREAM_STATES]; /* version 3's contexts */
} glyphex_stream;

#define GLYPHEX_STREAM_KEYED_ 0x80u

/* A C99 static assertion: the player keeps this beside a 1 KB frame in the
 * 2 KB of an Uno's RAM. */
typedef char glyphex_stream_state_fits_[sizeof(glyphex_stream) <= 48 + GLYPHEX_STREAM_STATES ? 1 : -1];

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
    if (version < 1 || version > 3) return GLYPHEX_STREAM_CORRUPT;
    if (version >= 2) {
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
    /* Version 3 codes pixels, so it needs the rule's geometry: bytes exactly
     * as the rule packs them. */
    if (version == 3) {
        const uint8_t mode = GLYPHEX_STREAM_READ(data + 16);
        const uint32_t eights = (mode == 0 || mode == 3) ? width : height;
        const uint32_t other = (mode == 0 || mode == 3) ? height : width;
        if (mode > 3 || GLYPHEX_STREAM_READ(data + 18) > 1 ||
            (uint32_t)s->frame_bytes != ((eights + 7u) >> 3) * other)
            return GLYPHEX_STREAM_CORRUPT;
    }
    s->data = data;
    s->size = size;
    s->pos = version >= 2 ? GLYPHEX_STREAM_HEADER_BYTES : GLYPHEX_STREAM_V1_HEADER_BYTES;
    s->frame_count = glyphex_stream_u16_(data + 14);
    s->flags = (uint8_t)(GLYPHEX_STREAM_READ(data + 5) & (GLYPHEX_STREAM_LIT_ONE | GLYPHEX_STREAM_DURATIONS));
    s->version = version;
    s->duration_ms = glyphex_stream_u16_(data + 12);
    s->changed_first = 1;
    s->changed_last = 0;
    return 0;
}

/* Back to the first frame. */
static inline void glyphex_stream_rewind(glyphex_stream *s) {
    s->pos = s->version >= 2 ? GLYPHEX_STREAM_HEADER_BYTES : GLYPHEX_STREAM_V1_HEADER_BYTES;
    s->frame_index = 0;
    s->repeats_left = 0;
    s->us_rest = 0;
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

/* The frame last delivered (the first before any) in a stream of version 2
 * or later without durations: its share of the header's exact frame time, n / m. */
static inline uint32_t glyphex_stream_exact_(const glyphex_stream *s, uint32_t units) {
    const uint16_t k = s->frame_index > 0 ? (uint16_t)(s->frame_index - 1u) : 0u;
    return glyphex_stream_share_(k, glyphex_stream_u32_(s->data + 20),
                                 units * glyphex_stream_u16_(s->data + 24));
}

/* How long the frame last delivered is shown, in microseconds. Waited frame
 * after frame, the times add up exactly to the clip's: 30 fps gives 33333,
 * 33333, 33334, ... */
static inline uint32_t glyphex_stream_duration_us(const glyphex_stream *s) {
    if (!(s->flags & GLYPHEX_STREAM_DURATIONS))
        return s->version >= 2 ? glyphex_stream_exact_(s, 1u) : (uint32_t)s->duration_ms * 1000u;
    return s->version >= 3 ? s->duration_us : (uint32_t)s->duration_ms * 1000u;
}

/* The same in milliseconds, each frame's time rounded so that they still add
 * up to the clip's: 30 fps gives 33, 33, 34, ... */
static inline uint16_t glyphex_stream_duration_ms(const glyphex_stream *s) {
    if (s->version >= 2 && !(s->flags & GLYPHEX_STREAM_DURATIONS)) {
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

/* ---- Version 3: pixels coded in context ---------------------------------
 * An adaptive binary arithmetic decoder (the MQ coder of JBIG2 and JPEG
 * 2000, with its 47-state probability table) decodes every pixel of a block
 * that changed in the frame buffer itself, page by page, column by column,
 * top to bottom. Its context is 9 pixels around it: those already decoded
 * hold the new frame, the others still the frame before, so the frame
 * before costs no second buffer. A context's state is one byte: its MPS in
 * bit 7 and its table index in bits 1..6. */

#if defined(__AVR__)
#include <avr/pgmspace.h>
#define GLYPHEX_STREAM_TABLE_ PROGMEM
#define GLYPHEX_STREAM_TABLE_BYTE_(p) pgm_read_byte(p)
#define GLYPHEX_STREAM_TABLE_WORD_(p) pgm_read_word(p)
#else
#define GLYPHEX_STREAM_TABLE_
#define GLYPHEX_STREAM_TABLE_BYTE_(p) (*(p))
#define GLYPHEX_STREAM_TABLE_WORD_(p) (*(p))
#endif

/* The probability of the less likely symbol at each state, as a 16-bit
 * fraction of the interval. */
static const uint16_t glyphex_stream_qe_[47] GLYPHEX_STREAM_TABLE_ = {
    0x5601, 0x3401, 0x1801, 0x0AC1, 0x0521, 0x0221, 0x5601, 0x5401, 0x4801, 0x3801,
    0x3001, 0x2401, 0x1C01, 0x1601, 0x5601, 0x5401, 0x5101, 0x4801, 0x3801, 0x3401,
    0x3001, 0x2801, 0x2401, 0x2201, 0x1C01, 0x1801, 0x1601, 0x1401, 0x1201, 0x1101,
    0x0AC1, 0x09C1, 0x08A1, 0x0521, 0x0441, 0x02A1, 0x0221, 0x0141, 0x0111, 0x0085,
    0x0049, 0x0025, 0x0015, 0x0009, 0x0005, 0x0001, 0x5601};
/* The next state after the more likely symbol, as a state byte's bits 1..6. */
static const uint8_t glyphex_stream_nmps_[47] GLYPHEX_STREAM_TABLE_ = {
    2,  4,  6,  8,  10, 76, 14, 16, 18, 20, 22, 24, 26, 58, 30, 32,
    34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64,
    66, 68, 70, 72, 74, 76, 78, 80, 82, 84, 86, 88, 90, 90, 92};
/* After the less likely one; bit 7 set where the MPS turns over. */
static const uint8_t glyphex_stream_nlps_[47] GLYPHEX_STREAM_TABLE_ = {
    0x82, 12, 18, 24, 58, 66, 0x8C, 28, 28, 28, 34, 36, 40, 42, 0x9C, 28,
    30,   32, 34, 36, 38, 38, 40,   42, 44, 46, 48, 50, 52, 54, 56,   58,
    60,   62, 64, 66, 68, 70, 72,   74, 76, 78, 80, 82, 84, 86, 92};

/* The decoder keeps its code register complemented, as JBIG2 does: the more
 * likely symbol then needs no subtraction. */
typedef struct glyphex_stream_mq_ {
    const uint8_t *p, *end; /* the coded bytes; past end reads as 0xFF */
    uint32_t c;
    uint16_t a;
    uint8_t ct;
} glyphex_stream_mq_;

static inline void glyphex_stream_mq_in_(glyphex_stream_mq_ *m) {
    const uint8_t b = m->p < m->end ? GLYPHEX_STREAM_READ(m->p) : 0xFFu;
    if (b == 0xFFu) {
        /* A 0xFF is followed by 7 bits; anything above 0x8F ends the data. */
        const uint8_t b1 = m->end - m->p > 1 ? GLYPHEX_STREAM_READ(m->p + 1) : 0xFFu;
        if (b1 > 0x8Fu) {
            m->ct = 8;
        } else {
            ++m->p;
            m->c += 0xFE00u - ((uint32_t)b1 << 9);
            m->ct = 7;
        }
    } else {
        ++m->p;
        m->c += 0xFF00u - ((uint32_t)(m->p < m->end ? GLYPHEX_STREAM_READ(m->p) : 0xFFu) << 8);
        m->ct = 8;
    }
}

static inline void glyphex_stream_mq_start_(glyphex_stream_mq_ *m, const uint8_t *p,
                                            const uint8_t *end) {
    m->p = p;
    m->end = end;
    m->c = (uint32_t)(p < end ? (uint8_t)~GLYPHEX_STREAM_READ(p) : 0u) << 16;
    glyphex_stream_mq_in_(m);
    m->c <<= 7;
    m->ct = (uint8_t)(m->ct - 7);
    m->a = 0x8000u;
}

/* A function kept out of line, so its callers stay short. */
#if defined(__GNUC__)
#define GLYPHEX_STREAM_OUTLINE_ static __attribute__((noinline, unused))
#else
#define GLYPHEX_STREAM_OUTLINE_ static inline
#endif

/* The qe of a state byte: its bits 1..6 are the table index times 2, the
 * byte offset of its entry. */
#define GLYPHEX_STREAM_QE_(v) \
    GLYPHEX_STREAM_TABLE_WORD_((const uint16_t *)(const void *)((const uint8_t *)glyphex_stream_qe_ + ((v) & 0x7Eu)))

/* A decode after a -= qe where the common case (the more likely symbol, no
 * shift) does not hold: the rest, kept out of line so that every caller's
 * common case stays short. */
GLYPHEX_STREAM_OUTLINE_ uint8_t glyphex_stream_mq_rest_(glyphex_stream_mq_ *m, uint8_t *state,
                                                 uint8_t v, uint16_t qe) {
    const uint8_t i = (uint8_t)((v & 0x7Fu) >> 1);
    /* In locals: a write through state could otherwise alias them. */
    uint16_t a = m->a;
    uint32_t c = m->c;
    uint8_t ct = m->ct;
    uint8_t d = (uint8_t)(v >> 7), next;
    if ((uint16_t)(c >> 16) < a) {
        /* The more likely symbol's interval has become the smaller. */
        if (a < qe) {
            next = (uint8_t)((v & 0x80u) ^ GLYPHEX_STREAM_TABLE_BYTE_(&glyphex_stream_nlps_[i]));
            d ^= 1u;
        } else {
            next = (uint8_t)((v & 0x80u) | GLYPHEX_STREAM_TABLE_BYTE_(&glyphex_stream_nmps_[i]));
        }
    } else {
        c -= (uint32_t)a << 16;
        if (a < qe) {
            next = (uint8_t)((v & 0x80u) | GLYPHEX_STREAM_TABLE_BYTE_(&glyphex_stream_nmps_[i]));
        } else {
            next = (uint8_t)((v & 0x80u) ^ GLYPHEX_STREAM_TABLE_BYTE_(&glyphex_stream_nlps_[i]));
            d ^= 1u;
        }
        a = qe;
    }
    *state = next;
    do {
        if (ct == 0) {
            m->c = c;
            glyphex_stream_mq_in_(m);
            c = m->c;
            ct = m->ct;
        }
        a = (uint16_t)(a << 1);
        c <<= 1;
        --ct;
    } while (!(a & 0x8000u));
    m->a = a;
    m->c = c;
    m->ct = ct;
    return d;
}

static inline uint8_t glyphex_stream_mq_decode_(glyphex_stream_mq_ *m, uint8_t *state) {
    const uint8_t v = *state;
    const uint16_t qe = GLYPHEX_STREAM_QE_(v);
    m->a = (uint16_t)(m->a - qe);
    if ((uint16_t)(m->c >> 16) < m->a && (m->a & 0x8000u)) return (uint8_t)(v >> 7);
    return glyphex_stream_mq_rest_(m, state, v, qe);
}

/* The pixels as the coder walks them: rows in pages of 8, each page column
 * by column. Where the rule's bytes cross its lines (page memory), a column
 * of a page is a byte; where they run along them, a page is 8 lines and a
 * column of it one bit of each. Out of the frame reads as 0. */
typedef struct glyphex_stream_plane_ {
    uint8_t *frame;
    uint32_t cols, rows;
    uint16_t line; /* bytes a line where bytes run along the lines, else 0 */
    uint8_t msb;   /* the first pixel of a byte is its bit 7 */
} glyphex_stream_plane_;

static inline glyphex_stream_plane_ glyphex_stream_plane_of_(const uint8_t *head, uint8_t *frame) {
    glyphex_stream_plane_ g;
    const uint8_t mode = GLYPHEX_STREAM_READ(head + 16);
    const uint32_t w = glyphex_stream_u16_(head + 6), h = glyphex_stream_u16_(head + 8);
    g.frame = frame;
    g.msb = GLYPHEX_STREAM_READ(head + 18);
    if (mode == 0 || mode == 1) { /* MHBH, MVBV: bytes along rows, along columns */
        g.line = (uint16_t)(((mode == 0 ? w : h) + 7u) >> 3);
        g.cols = (uint32_t)g.line * 8u;
        g.rows = mode == 0 ? h : w;
    } else { /* MHBV, MVBH: bytes down pages of rows, of columns */
        g.line = 0;
        g.cols = mode == 2 ? w : h;
        g.rows = ((mode == 2 ? h : w) + 7u) & ~7u;
    }
    return g;
}

static inline uint32_t glyphex_stream_at_(const glyphex_stream_plane_ *g, uint32_t y, uint32_t c,
                                          uint8_t *mask) {
    const uint8_t bit = (uint8_t)(g->line ? c & 7u : y & 7u);
    *mask = (uint8_t)(g->msb ? 0x80u >> bit : 1u << bit);
    return g->line ? y * g->line + (c >> 3) : (y >> 3) * g->cols + c;
}

static inline uint8_t glyphex_stream_pixel_(const glyphex_stream_plane_ *g, int32_t y, int32_t c) {
    uint8_t mask;
    uint32_t at;
    if (y < 0 || c < 0 || (uint32_t)y >= g->rows || (uint32_t)c >= g->cols) return 0;
    at = glyphex_stream_at_(g, (uint32_t)y, (uint32_t)c, &mask);
    return (g->frame[at] & mask) != 0;
}

/* Pixel (y, c)'s context: bit 8 the pixel itself in the frame before; bit 7
 * the one above, new; then below and right, old; the column to the left,
 * new, above, beside and below; beside it in the frame before (the decoder
 * keeps that column aside, old_left, before overwriting it); two to the
 * left, new. A key frame stands alone: what it reads of the frame before is
 * 0. */
static inline uint16_t glyphex_stream_context_(const glyphex_stream_plane_ *g, uint32_t y,
                                               uint32_t c, uint8_t key, uint8_t old_left) {
    const int32_t yy = (int32_t)y, cc = (int32_t)c;
    const uint8_t old = (uint8_t)!key;
    /* Below the left column is the next page's, not decoded yet. */
    const uint8_t below_left = (y & 7u) == 7u && key ? 0 : glyphex_stream_pixel_(g, yy + 1, cc - 1);
    return (uint16_t)(((old & glyphex_stream_pixel_(g, yy, cc)) << 8) |
                      (glyphex_stream_pixel_(g, yy - 1, cc) << 7) |
                      ((old & glyphex_stream_pixel_(g, yy + 1, cc)) << 6) |
                      ((old & glyphex_stream_pixel_(g, yy, cc + 1)) << 5) |
                      (glyphex_stream_pixel_(g, yy - 1, cc - 1) << 4) |
                      (glyphex_stream_pixel_(g, yy, cc - 1) << 3) | (below_left << 2) |
                      ((old & old_left) << 1) | glyphex_stream_pixel_(g, yy, cc - 2));
}

/* The bytes of block (page, b): a page's 8 columns, or byte b of its lines. */
static inline uint8_t glyphex_stream_block_bytes_(const glyphex_stream_plane_ *g, uint32_t page,
                                                  uint32_t b, uint32_t *at, uint32_t *step) {
    if (g->line) {
        const uint32_t rows = g->rows - page * 8u;
        *at = page * 8u * g->line + b;
        *step = g->line;
        return (uint8_t)(rows < 8u ? rows : 8u);
    } else {
        const uint32_t cols = g->cols - b * 8u;
        *at = page * g->cols + b * 8u;
        *step = 1;
        return (uint8_t)(cols < 8u ? cols : 8u);
    }
}

/* Column c of a page, rows from bit 0. */
static inline uint8_t glyphex_stream_column_(const glyphex_stream_plane_ *g, uint32_t y0,
                                             uint32_t c) {
    uint8_t bits = 0, r;
    for (r = 0; r < 8; ++r) bits = (uint8_t)(bits | (glyphex_stream_pixel_(g, (int32_t)(y0 + r), (int32_t)c) << r));
    return bits;
}

typedef struct glyphex_stream_span_ {
    uint32_t first, last; /* first > last: none */
} glyphex_stream_span_;

static inline void glyphex_stream_put_(uint8_t *p, uint8_t b, uint32_t at, glyphex_stream_span_ *span) {
    if (*p == b) return;
    *p = b;
    if (span->first > span->last) span->first = at;
    span->last = at;
}

/* A key or delta record's frame: the coded bytes are seg..seg_end, the raw
 * blocks' bytes follow from *raw (up to end). */
static inline int glyphex_stream_v3_frame_(glyphex_stream *s, uint8_t *frame, uint8_t key,
                                           const uint8_t *seg, const uint8_t *seg_end,
                                           const uint8_t **raw, const uint8_t *end) {
    const glyphex_stream_plane_ g = glyphex_stream_plane_of_(s->data, frame);
    const uint32_t blocks = (g.cols + 7u) >> 3;
    glyphex_stream_span_ span = {1, 0};
    glyphex_stream_mq_ m;
    uint32_t page, b;
    if (key) memset(s->states, 0, sizeof s->states);
    glyphex_stream_mq_start_(&m, seg, seg_end);
    for (page = 0; page * 8u < g.rows; ++page) {
        uint8_t aside = 0, left = 0; /* the column before's old pixels; the blocks before changed */
        for (b = 0; b < blocks; ++b) {
            uint32_t at, step, c;
            const uint8_t n = glyphex_stream_block_bytes_(&g, page, b, &at, &step);
            const uint32_t c0 = b * 8u, c1 = g.line || g.cols - c0 >= 8u ? c0 + 8u : g.cols;
            const uint8_t changed = glyphex_stream_mq_decode_(&m, &s->states[GLYPHEX_STREAM_CHANGED_AT_ + left]);
            uint8_t k;
            left = (uint8_t)(((left << 1) & 2u) | changed);
            if (!changed) {
                /* A key frame's unchanged block is blank. */
                if (key)
                    for (k = 0; k < n; ++k) glyphex_stream_put_(&frame[at + k * step], 0, at + k * step, &span);
                aside = key ? 0 : glyphex_stream_column_(&g, page * 8u, c1 - 1u);
            } else if (glyphex_stream_mq_decode_(&m, &s->states[GLYPHEX_STREAM_RAW_AT_])) {
                aside = key ? 0 : glyphex_stream_column_(&g, page * 8u, c1 - 1u);
                if ((uint32_t)(end - *raw) < n) return GLYPHEX_STREAM_TRUNCATED;
                for (k = 0; k < n; ++k) {
                    glyphex_stream_put_(&frame[at + k * step], GLYPHEX_STREAM_READ(*raw), at + k * step, &span);
                    ++*raw;
                }
            } else {
                for (c = c0; c < c1; ++c) {
                    const uint8_t before = key ? 0 : glyphex_stream_column_(&g, page * 8u, c);
                    uint32_t y;
                    for (y = page * 8u; y < page * 8u + 8u && y < g.rows; ++y) {
                        const uint16_t cx = glyphex_stream_context_(&g, y, c, key, (uint8_t)((aside >> (y & 7u)) & 1u));
                        const uint8_t d = glyphex_stream_mq_decode_(&m, &s->states[cx]);
                        uint8_t mask;
                        const uint32_t p = glyphex_stream_at_(&g, y, c, &mask);
                        glyphex_stream_put_(&frame[p], (uint8_t)(d ? frame[p] | mask : frame[p] & ~mask), p, &span);
                    }
                    aside = before;
                }
            }
        }
    }
    s->changed_first = (uint16_t)(span.first > span.last ? 1u : span.first);
    s->changed_last = (uint16_t)(span.first > span.last ? 0u : span.last);
    return GLYPHEX_STREAM_FRAME;
}


/* ---- Version 3, fast: page memory with bit 0 on top ----------------------
 * The same bits as glyphex_stream_v3_frame_ for the layout of SSD1306-like
 * panels (scan mode 2 or 3, bit order L), shaped for an 8-bit MCU: a column
 * of a page is one byte, the coder's registers stay in locals through a
 * block, and a pixel's context comes from the neighbouring columns' bytes by
 * shifts, never from a pixel address. GLYPHEX_STREAM_PORTABLE leaves it out
 * (every layout then takes the reference walk above). */
#ifndef GLYPHEX_STREAM_PORTABLE

/* The coded pixels of the 8 (or fewer) columns of one block of a page: col
 * the page's first byte, c0..c1 the columns. aside: the column before c0 as
 * it was before this frame. Returns the last column's old byte. The coder's
 * A and C stay in locals for the common case of a symbol; anything else
 * goes through glyphex_stream_mq_rest_ with them put back. */
GLYPHEX_STREAM_OUTLINE_ uint8_t glyphex_stream_pages_block_(
    glyphex_stream_mq_ *m, uint8_t *states, uint8_t *col, uint16_t cols, uint16_t c0, uint16_t c1,
    uint8_t has_above, uint8_t has_below, uint8_t key, uint8_t aside, glyphex_stream_span_ *span,
    uint32_t at0) {
    uint16_t ch = (uint16_t)(m->c >> 16), ma = m->a;
    uint16_t c;
    /* The new columns c-1 and c-2, the bottom row of the page above at c-1. */
    uint8_t l1 = c0 >= 1 ? col[c0 - 1] : 0, l2 = c0 >= 2 ? col[c0 - 2] : 0;
    uint8_t ul1 = has_above && c0 >= 1 ? (uint8_t)(col[c0 - 1 - cols] >> 7) : 0;
    uint8_t bl1 = !key && has_below && c0 >= 1 ? (uint8_t)(col[c0 - 1 + cols] & 1u) : 0;
    for (c = c0; c < c1; ++c) {
        const uint8_t was = col[c];
        const uint8_t old = key ? 0 : was;
        const uint8_t up = has_above ? (uint8_t)(col[c - cols] >> 7) : 0;
        const uint8_t below = !key && has_below ? (uint8_t)(col[c + cols] & 1u) : 0;
        /* Bit y of each is the neighbour of row y that a context bit takes:
         * the column to the left a row up, beside, a row down; this one as
         * it was, beside and a row down; the one to the right; the left
         * one as it was; two to the left. */
        uint8_t nw = (uint8_t)((uint8_t)(l1 << 1) | ul1), w1 = l1;
        uint8_t sw = (uint8_t)((l1 >> 1) | (uint8_t)(bl1 << 7));
        uint8_t o = old, os = (uint8_t)((old >> 1) | (uint8_t)(below << 7));
        uint8_t e = !key && c + 1u < cols ? col[c + 1] : 0;
        uint8_t as = aside, w2 = l2;
        /* The rows decoded so far come in at bit 7 and move down, so bit 7
         * is always the pixel above; after 8 rows the byte is the column.
         * Row by row, unrolled: every neighbour is a constant bit. */
        uint8_t out = (uint8_t)(up << 7);
#define GLYPHEX_STREAM_ROW_(y)                                                  \
        do {                                                                    \
            uint8_t lo = (uint8_t)(out & 0x80u);                                \
            uint8_t *sp = states;                                               \
            uint8_t v;                                                          \
            uint16_t qe;                                                        \
            if (nw & (1u << (y))) lo |= 0x10u;                                  \
            if (w1 & (1u << (y))) lo |= 0x08u;                                  \
            if (sw & (1u << (y))) lo |= 0x04u;                                  \
            if (os & (1u << (y))) lo |= 0x40u;                                  \
            if (e & (1u << (y))) lo |= 0x20u;                                   \
            if (as & (1u << (y))) lo |= 0x02u;                                  \
            if (w2 & (1u << (y))) lo |= 0x01u;                                  \
            if (o & (1u << (y))) sp += 256;                                     \
            sp += lo;                                                           \
            v = *sp;                                                            \
            qe = GLYPHEX_STREAM_QE_(v);                                         \
            ma = (uint16_t)(ma - qe);                                           \
            out >>= 1;                                                          \
            if (ch < ma && (ma & 0x8000u)) {                                    \
                if (v & 0x80u) out |= 0x80u;                                    \
            } else {                                                            \
                m->a = ma;                                                      \
                m->c = (m->c & 0xFFFFu) | ((uint32_t)ch << 16);                 \
                if (glyphex_stream_mq_rest_(m, sp, v, qe)) out |= 0x80u;        \
                ma = m->a;                                                      \
                ch = (uint16_t)(m->c >> 16);                                    \
            }                                                                   \
        } while (0)
        GLYPHEX_STREAM_ROW_(0);
        GLYPHEX_STREAM_ROW_(1);
        GLYPHEX_STREAM_ROW_(2);
        GLYPHEX_STREAM_ROW_(3);
        GLYPHEX_STREAM_ROW_(4);
        GLYPHEX_STREAM_ROW_(5);
        GLYPHEX_STREAM_ROW_(6);
        GLYPHEX_STREAM_ROW_(7);
#undef GLYPHEX_STREAM_ROW_
        if (out != was) {
            col[c] = out;
            if (span->first > span->last) span->first = at0 + c;
            span->last = at0 + c;
        }
        aside = old;
        l2 = l1;
        l1 = out;
        ul1 = up;
        bl1 = below;
    }
    m->c = (m->c & 0xFFFFu) | ((uint32_t)ch << 16);
    m->a = ma;
    return aside;
}

static inline int glyphex_stream_v3_pages_(glyphex_stream *s, uint8_t *frame, uint8_t key,
                                           const uint8_t *seg, const uint8_t *seg_end,
                                           const uint8_t **raw, const uint8_t *end) {
    const uint8_t mode = GLYPHEX_STREAM_READ(s->data + 16);
    const uint16_t w = glyphex_stream_u16_(s->data + 6), h = glyphex_stream_u16_(s->data + 8);
    const uint16_t cols = mode == 2 ? w : h;
    const uint16_t pages = (uint16_t)(((mode == 2 ? h : w) + 7u) >> 3);
    glyphex_stream_span_ span = {1, 0};
    glyphex_stream_mq_ m;
    uint16_t page;
    if (key) memset(s->states, 0, sizeof s->states);
    glyphex_stream_mq_start_(&m, seg, seg_end);
    for (page = 0; page < pages; ++page) {
        uint8_t *const col = frame + (uint32_t)page * cols;
        const uint32_t at0 = (uint32_t)page * cols;
        uint8_t aside = 0, left = 0;
        uint16_t c0;
        for (c0 = 0; c0 < cols; c0 = (uint16_t)(c0 + 8u)) {
            const uint16_t c1 = (uint16_t)(cols - c0) >= 8u ? (uint16_t)(c0 + 8u) : cols;
            const uint8_t changed =
                glyphex_stream_mq_decode_(&m, &s->states[GLYPHEX_STREAM_CHANGED_AT_ + left]);
            uint16_t c;
            left = (uint8_t)(((left << 1) & 2u) | changed);
            if (!changed || glyphex_stream_mq_decode_(&m, &s->states[GLYPHEX_STREAM_RAW_AT_])) {
                if (changed && (uint32_t)(end - *raw) < (uint32_t)(c1 - c0))
                    return GLYPHEX_STREAM_TRUNCATED;
                aside = key ? 0 : col[c1 - 1u];
                if (!changed && !key) continue;
                /* Raw bytes, or a key frame's blank block. */
                for (c = c0; c < c1; ++c) {
                    uint8_t b = 0;
                    if (changed) {
                        b = GLYPHEX_STREAM_READ(*raw);
                        ++*raw;
                    }
                    glyphex_stream_put_(&col[c], b, at0 + c, &span);
                }
                continue;
            }
            aside = glyphex_stream_pages_block_(&m, s->states, col, cols, c0, c1, page > 0,
                                                page + 1u < pages, key, aside, &span, at0);
        }
    }
    s->changed_first = (uint16_t)(span.first > span.last ? 1u : span.first);
    s->changed_last = (uint16_t)(span.first > span.last ? 0u : span.last);
    return GLYPHEX_STREAM_FRAME;
}

#endif /* GLYPHEX_STREAM_PORTABLE */

/* An unsigned LEB128 number of at most 32 bits at *pos. */
static inline int glyphex_stream_varint_(const glyphex_stream *s, uint32_t *pos, uint32_t *value) {
    uint32_t v = 0;
    uint8_t shift = 0, b;
    do {
        if (*pos >= s->size) return GLYPHEX_STREAM_TRUNCATED;
        b = GLYPHEX_STREAM_READ(s->data + *pos);
        ++*pos;
        if (shift == 28 && b > 0x0Fu) return GLYPHEX_STREAM_CORRUPT;
        v |= (uint32_t)(b & 0x7Fu) << shift;
        shift = (uint8_t)(shift + 7);
    } while (b & 0x80u);
    *value = v;
    return 0;
}

/* Version 3's record after its code and duration: the coded bytes' length,
 * those bytes, then the raw blocks' bytes. */
static inline int glyphex_stream_v3_record_(glyphex_stream *s, uint8_t *frame, uint8_t key) {
    uint32_t pos = s->pos, length;
    const uint8_t *raw;
    int r = glyphex_stream_varint_(s, &pos, &length);
    if (r < 0) return r;
    if (length > s->size - pos) return GLYPHEX_STREAM_TRUNCATED;
    raw = s->data + pos + length;
#ifndef GLYPHEX_STREAM_PORTABLE
    {
        const uint8_t mode = GLYPHEX_STREAM_READ(s->data + 16);
        if ((mode == 2 || mode == 3) && GLYPHEX_STREAM_READ(s->data + 18) == 0)
            r = glyphex_stream_v3_pages_(s, frame, key, s->data + pos, raw, &raw,
                                         s->data + s->size);
        else
#ifdef GLYPHEX_STREAM_PAGES_ONLY
            r = GLYPHEX_STREAM_CORRUPT;
#else
            r = glyphex_stream_v3_frame_(s, frame, key, s->data + pos, raw, &raw,
                                         s->data + s->size);
#endif
    }
#else
    r = glyphex_stream_v3_frame_(s, frame, key, s->data + pos, raw, &raw, s->data + s->size);
#endif
    if (r < 0) return r;
    s->pos = (uint32_t)(raw - s->data);
    return r;
}

/* A version 3 frame with its own duration: whole milliseconds too, what
 * they owe carried on to the next frame. */
static inline void glyphex_stream_tick_(glyphex_stream *s) {
    uint32_t ms;
    uint16_t rest;
    if (s->version < 3 || !(s->flags & GLYPHEX_STREAM_DURATIONS)) return;
    rest = (uint16_t)(s->us_rest + s->duration_us % 1000u);
    ms = s->duration_us / 1000u + rest / 1000u;
    s->us_rest = (uint16_t)(rest % 1000u);
    s->duration_ms = ms > 0xFFFFu ? (uint16_t)0xFFFFu : (uint16_t)ms;
}

/* 1: frame holds the next frame; 0: the stream has ended; < 0: corrupt or
 * truncated data (frame may then hold part of a frame). */
static inline int glyphex_stream_next(glyphex_stream *s, uint8_t *frame) {
    uint8_t code;
    int r;
    if (s->data == 0) return GLYPHEX_STREAM_CORRUPT;
    if (s->frame_index >= s->frame_count) return GLYPHEX_STREAM_END;
    if (s->repeats_left > 0) {
        --s->repeats_left;
        ++s->frame_index;
        s->changed_first = 1;
        s->changed_last = 0;
        glyphex_stream_tick_(s);
        return GLYPHEX_STREAM_FRAME;
    }
    if (s->pos >= s->size) return GLYPHEX_STREAM_TRUNCATED;
    code = GLYPHEX_STREAM_READ(s->data + s->pos);
    ++s->pos;
    if (s->flags & GLYPHEX_STREAM_DURATIONS) {
        if (s->version >= 3) {
            /* Microseconds, exactly. */
            r = glyphex_stream_varint_(s, &s->pos, &s->duration_us);
            if (r < 0) return r;
        } else {
            if (s->size - s->pos < 2u) return GLYPHEX_STREAM_TRUNCATED;
            s->duration_ms = glyphex_stream_u16_(s->data + s->pos);
            s->pos += 2;
        }
    }
    if (code & GLYPHEX_STREAM_REPEAT) {
        /* Again what the buffer holds: only after a key frame filled it. */
        if (!(s->flags & GLYPHEX_STREAM_KEYED_)) return GLYPHEX_STREAM_CORRUPT;
        s->repeats_left = (uint8_t)(code & 0x7Fu);
        ++s->frame_index;
        s->changed_first = 1;
        s->changed_last = 0;
        glyphex_stream_tick_(s);
        return GLYPHEX_STREAM_FRAME;
    }
    if (code == GLYPHEX_STREAM_KEY) {
        r = s->version >= 3 ? glyphex_stream_v3_record_(s, frame, 1)
                            : glyphex_stream_tokens_(s, frame, 1);
        if (r < 0) return r;
        s->flags = (uint8_t)(s->flags | GLYPHEX_STREAM_KEYED_);
    } else if (code == GLYPHEX_STREAM_DELTA && (s->flags & GLYPHEX_STREAM_KEYED_)) {
        r = s->version >= 3 ? glyphex_stream_v3_record_(s, frame, 0)
                            : glyphex_stream_tokens_(s, frame, 0);
        if (r < 0) return r;
    } else {
        return GLYPHEX_STREAM_CORRUPT;
    }
    ++s->frame_index;
    glyphex_stream_tick_(s);
    return GLYPHEX_STREAM_FRAME;
}

#undef GLYPHEX_STREAM_STORE_

#endif /* GLYPHEX_STREAM_H */
