#include "encode/context_coder.h"

#include <algorithm>
#include <cstring>

void MqEncoder::start() {
    first_ = out_ ? out_->size() : 0;
    a_ = 0x8000;
    c_ = 0;
    ct_ = 12;
    // The byte before the segment: a carry never reaches it, as the code
    // value stays below the first interval's top.
    last_ = 0;
    bytes_ = 0;
}

void MqEncoder::emit(uint8_t b) {
    if (out_) out_->push_back(b);
    last_ = b;
    ++bytes_;
}

void MqEncoder::byteOut() {
    if (last_ == 0xFF) {
        // After a 0xFF only 7 bits, so that no byte after it reads as a marker.
        emit(static_cast<uint8_t>(c_ >> 20));
        c_ &= 0xFFFFF;
        ct_ = 7;
        return;
    }
    if (c_ >= 0x8000000) {
        // The carry into the byte written last.
        ++last_;
        if (out_ && out_->size() > first_) out_->back() = last_;
        if (last_ == 0xFF) {
            c_ &= 0x7FFFFFF;
            emit(static_cast<uint8_t>(c_ >> 20));
            c_ &= 0xFFFFF;
            ct_ = 7;
            return;
        }
    }
    emit(static_cast<uint8_t>(c_ >> 19));
    c_ &= 0x7FFFF;
    ct_ = 8;
}

void MqEncoder::code(uint8_t& state, int bit) {
    const uint8_t v = state, i = static_cast<uint8_t>((v & 0x7F) >> 1);
    const uint32_t qe = glyphex_stream_qe_[i];
    a_ -= qe;
    if (bit == (v >> 7)) {
        if (a_ & 0x8000) {
            c_ += qe;
            return;
        }
        // The interval left to the more likely symbol is the smaller: swap.
        if (a_ < qe)
            a_ = qe;
        else
            c_ += qe;
        state = static_cast<uint8_t>((v & 0x80) | glyphex_stream_nmps_[i]);
    } else {
        if (a_ < qe)
            c_ += qe;
        else
            a_ = qe;
        state = static_cast<uint8_t>((v & 0x80) ^ glyphex_stream_nlps_[i]);
    }
    do {
        a_ <<= 1;
        c_ <<= 1;
        if (--ct_ == 0) byteOut();
    } while (!(a_ & 0x8000));
}

void MqEncoder::finish() {
    // The value in the final interval with the most trailing 1 bits.
    const uint32_t top = c_ + a_;
    c_ |= 0xFFFF;
    if (c_ >= top) c_ -= 0x8000;
    c_ <<= ct_;
    byteOut();
    c_ <<= ct_;
    byteOut();
    // The decoder reads 0xFF past the end: a final 0xFF is said by leaving it out.
    if (out_ && out_->size() > first_ && out_->back() == 0xFF) out_->pop_back();
}

ContextFrameCoder::ContextFrameCoder(const uint8_t* head, size_t frameBytes)
    : head_(head, head + GLYPHEX_STREAM_HEADER_BYTES), buffer_(frameBytes, 0) {
    plane_ = glyphex_stream_plane_of_(head_.data(), buffer_.data());
}

uint16_t ContextFrameCoder::context(uint32_t y, uint32_t c, bool key, uint8_t oldLeft) const {
    return glyphex_stream_context_(&plane_, y, c, key ? 1 : 0, oldLeft);
}

void ContextFrameCoder::setPixel(uint32_t y, uint32_t c, int bit) {
    uint8_t mask;
    const uint32_t at = glyphex_stream_at_(&plane_, y, c, &mask);
    buffer_[at] = static_cast<uint8_t>(bit ? buffer_[at] | mask : buffer_[at] & ~mask);
}

void ContextFrameCoder::save() {
    savedBuffer_ = buffer_;
    savedStates_ = states_;
}

void ContextFrameCoder::restore() {
    // In place: the plane points into the buffer.
    std::copy(savedBuffer_.begin(), savedBuffer_.end(), buffer_.begin());
    states_ = savedStates_;
}

ContextFrameStats ContextFrameCoder::frame(const uint8_t* now, bool key, std::vector<uint8_t>& seg,
                                           std::vector<uint8_t>& raw,
                                           const std::vector<uint8_t>* forceRaw,
                                           std::vector<CodedBlock>* codedBlocks) {
    ContextFrameStats stats;
    glyphex_stream_plane_ next = plane_;
    next.frame = const_cast<uint8_t*>(now);  // read only
    if (key) states_.fill(0);
    MqEncoder mq(&seg);
    mq.start();
    const uint32_t blocks = (plane_.cols + 7) / 8;
    for (uint32_t page = 0; page * 8 < plane_.rows; ++page) {
        const uint32_t y0 = page * 8, y1 = std::min(y0 + 8, plane_.rows);
        uint8_t aside = 0, left = 0;
        for (uint32_t b = 0; b < blocks; ++b) {
            const uint32_t index = page * blocks + b;
            ++stats.blocks;
            uint32_t at = 0, step = 0;
            const uint8_t n = glyphex_stream_block_bytes_(&plane_, page, b, &at, &step);
            const uint32_t c0 = b * 8, c1 = plane_.line ? c0 + 8 : std::min(c0 + 8, plane_.cols);
            bool changed = false;
            for (uint8_t k = 0; k < n; ++k)
                changed = changed || now[at + k * step] != (key ? 0 : buffer_[at + k * step]);
            mq.code(states_[GLYPHEX_STREAM_CHANGED_AT_ + left], changed);
            left = static_cast<uint8_t>(((left << 1) & 2) | (changed ? 1 : 0));
            const auto lastColumnBefore = [&] {
                return key ? uint8_t{0} : glyphex_stream_column_(&plane_, y0, c1 - 1);
            };
            if (!changed) {
                if (key)
                    for (uint8_t k = 0; k < n; ++k) buffer_[at + k * step] = 0;
                aside = lastColumnBefore();
                continue;
            }
            ++stats.changedBlocks;
            // Codes the block's pixels into the buffer as the decoder will.
            const auto pixels = [&](MqEncoder& coder, uint8_t* states, uint8_t oldLeft) {
                for (uint32_t c = c0; c < c1; ++c) {
                    const uint8_t before = key ? 0 : glyphex_stream_column_(&plane_, y0, c);
                    for (uint32_t y = y0; y < y1; ++y) {
                        const int bit = glyphex_stream_pixel_(&next, int32_t(y), int32_t(c));
                        coder.code(states[context(y, c, key, uint8_t((oldLeft >> (y - y0)) & 1))], bit);
                        setPixel(y, c, bit);
                    }
                    oldLeft = before;
                }
                return oldLeft;
            };
            // Raw when coding would take more. The block is coded once, by a
            // copy of the coder into the segment itself, on copies of the
            // contexts; when raw wins, the segment goes back to where it was
            // (a carry only ever rewrote its last byte) and so do the bytes.
            if (!(forceRaw && (*forceRaw)[index] != 0)) {
                uint8_t saved[8];
                for (uint8_t k = 0; k < n; ++k) saved[k] = buffer_[at + k * step];
                const size_t segSize = seg.size();
                const uint8_t segLast = segSize > 0 ? seg.back() : 0;
                std::array<uint8_t, GLYPHEX_STREAM_STATES> states = states_;
                MqEncoder coded = mq, asRaw = mq;
                asRaw.detach();
                coded.code(states[GLYPHEX_STREAM_RAW_AT_], 0);
                const uint64_t bitsBefore = coded.bits();
                const uint8_t codedAside = pixels(coded, states.data(), aside);
                // As the flag's context stands after the pixels, on a copy:
                // the contexts kept when coding wins are the coded ones.
                uint8_t rawFlag = states[GLYPHEX_STREAM_RAW_AT_];
                asRaw.code(rawFlag, 1);
                if (coded.bits() <= asRaw.bits() + 8u * n) {
                    mq = coded;
                    states_ = states;
                    aside = codedAside;
                    stats.codedPixels += (c1 - c0) * (y1 - y0);
                    if (codedBlocks)
                        codedBlocks->push_back({index, (c1 - c0) * (y1 - y0), mq.bits() - bitsBefore});
                    continue;
                }
                seg.resize(segSize);
                if (segSize > 0) seg.back() = segLast;
                for (uint8_t k = 0; k < n; ++k) buffer_[at + k * step] = saved[k];
            }
            mq.code(states_[GLYPHEX_STREAM_RAW_AT_], 1);
            ++stats.rawBlocks;
            aside = lastColumnBefore();
            for (uint8_t k = 0; k < n; ++k) {
                buffer_[at + k * step] = now[at + k * step];
                raw.push_back(now[at + k * step]);
            }
        }
    }
    mq.finish();
    return stats;
}
