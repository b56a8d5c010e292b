"""Byte-exact writers for GIF89a sprites and ICO icons (no Pillow involved)."""
import io
import struct

import numpy as np


# ---------------------------------------------------------------- GIF
def lzw_encode(data, min_code_size=8):
    """GIF-flavoured LZW (variable code width, LSB-first bit packing)."""
    clear = 1 << min_code_size
    eoi = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    code_size = min_code_size + 1
    table = {}
    next_code = eoi + 1
    emit(clear, code_size)
    prefix = data[0]
    for b in data[1:]:
        key = (prefix << 8) | b
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, code_size)
        table[key] = next_code
        next_code += 1
        if next_code > (1 << code_size) and code_size < 12:
            code_size += 1
        if next_code >= 4096:
            emit(clear, code_size)
            table = {}
            next_code = eoi + 1
            code_size = min_code_size + 1
        prefix = b
    emit(prefix, code_size)
    emit(eoi, code_size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def lzw_decode(data, npix, min_code_size=8):
    """Reference decoder used to verify the encoder."""
    clear = 1 << min_code_size
    eoi = clear + 1
    pos = 0
    acc = 0
    nbits = 0
    code_size = min_code_size + 1
    dic = [bytes([i]) for i in range(clear)] + [b"", b""]
    prev = None
    out = bytearray()
    while True:
        while nbits < code_size:
            acc |= data[pos] << nbits
            pos += 1
            nbits += 8
        code = acc & ((1 << code_size) - 1)
        acc >>= code_size
        nbits -= code_size
        if code == clear:
            dic = dic[:eoi + 1]
            code_size = min_code_size + 1
            prev = None
            continue
        if code == eoi:
            break
        if prev is None:
            entry = dic[code]
        elif code < len(dic):
            entry = dic[code]
            dic.append(prev + entry[:1])
        else:
            entry = prev + prev[:1]
            dic.append(entry)
        out += entry
        prev = entry
        if len(dic) == (1 << code_size) and code_size < 12:
            code_size += 1
    assert len(out) == npix, (len(out), npix)
    return bytes(out)


def write_gif(path, indices, palette):
    """indices: HxW uint8 array; palette: 256x3 uint8 array.

    Writes GIF89a with global table (256), one GCE (transparent index 255,
    delay 0, disposal 0), one non-interlaced image at 0,0 with an identical
    local table, no other extensions.
    """
    h, w = indices.shape
    pal = np.asarray(palette, dtype=np.uint8).reshape(256, 3)
    assert tuple(pal[0]) == (0, 0, 0) and tuple(pal[255]) == (0, 0, 0)
    table = pal.tobytes()
    pix = np.ascontiguousarray(indices, dtype=np.uint8).tobytes()
    lzw = lzw_encode(pix)
    assert lzw_decode(lzw, w * h) == pix
    f = io.BytesIO()
    f.write(b"GIF89a")
    f.write(struct.pack("<HHBBB", w, h, 0xF7, 255, 0))   # GCT 256, colour res 8
    f.write(table)
    f.write(b"\x21\xF9\x04" + bytes([0x01]) + struct.pack("<H", 0) + bytes([255, 0]))
    f.write(b"\x2C" + struct.pack("<HHHH", 0, 0, w, h) + bytes([0x87]))  # LCT 256
    f.write(table)
    f.write(bytes([8]))
    for i in range(0, len(lzw), 255):
        chunk = lzw[i:i + 255]
        f.write(bytes([len(chunk)]) + chunk)
    f.write(b"\x00")
    f.write(b"\x3B")
    data = f.getvalue()
    with open(path, "wb") as fh:
        fh.write(data)
    return len(data)


# ---------------------------------------------------------------- ICO
def _and_mask(opaque):
    """1-bit AND mask rows (bottom-up), 1 = transparent, rows padded to 4 bytes."""
    h, w = opaque.shape
    stride = ((w + 31) // 32) * 4
    out = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            if not opaque[y, x]:
                row[x >> 3] |= 0x80 >> (x & 7)
        out += row
    return bytes(out)


def bmp_4bpp(indices, palette16, opaque):
    """DIB (BITMAPINFOHEADER + palette + XOR + AND) for a 4-bpp icon image."""
    h, w = indices.shape
    hdr = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 4, 0, 0, 0, 0, 16, 0)
    pal = b"".join(bytes([b, g, r, 0]) for (r, g, b) in palette16)
    stride = ((w * 4 + 31) // 32) * 4
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(stride)
        for x in range(w):
            v = int(indices[y, x]) & 0xF
            row[x >> 1] |= (v << 4) if (x % 2 == 0) else v
        xor += row
    return hdr + pal + bytes(xor) + _and_mask(opaque)


def bmp_32bpp(rgba):
    h, w, _ = rgba.shape
    hdr = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, 0, 0, 0, 0, 0)
    bgra = rgba[::-1, :, [2, 1, 0, 3]].astype(np.uint8).tobytes()
    return hdr + bgra + _and_mask(rgba[..., 3] > 0)


def write_ico(path, entries):
    """entries: list of (width, height, colour_count, bpp, data bytes)."""
    n = len(entries)
    f = io.BytesIO()
    f.write(struct.pack("<HHH", 0, 1, n))
    off = 6 + 16 * n
    for (w, h, ncol, bpp, data) in entries:
        f.write(struct.pack("<BBBBHHII", w & 0xFF, h & 0xFF, ncol, 0, 1, bpp, len(data), off))
        off += len(data)
    for e in entries:
        f.write(e[4])
    data = f.getvalue()
    with open(path, "wb") as fh:
        fh.write(data)
    return len(data)
