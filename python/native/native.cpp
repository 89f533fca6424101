// kelvorfuncs._native: the package's per-call fast paths and whole-image block loops.
//
// The exports are called through the addresses of the library the package loaded (bind()),
// so the process holds one copy of the library, found by the package's lookup order.
//
// Each point-wise function takes the common case only: numpy arrays of the exact dtype,
// native, 2-D, rows of positive stride, columns of the element size, and an out= that is
// either the in-place operand itself or shares no byte with any input. It then validates,
// calls the export without the GIL and returns the result. Anything else returns
// NotImplemented and the Python function takes over: it has the error messages and the
// copies that overlapping arrays need.
#include <pybind11/pybind11.h>

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

#include <kelvorfuncs.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace py = pybind11;

namespace {

struct Exports {
    decltype(&nuqiAdd_16s_C1IRSfs) add = nullptr;
    decltype(&nuqiAddC_16s_C1IRSfs) addC = nullptr;
    decltype(&nuqiSub_16s_C1IRSfs) subI = nullptr;
    decltype(&nuqiSub_16s_C1RSfs) sub = nullptr;
    decltype(&nuqiMul_16s_C1IRSfs) mul = nullptr;
    decltype(&nuqiMulC_16s_C1IRSfs) mulC = nullptr;
    decltype(&nuqiMulC_8u_C1IRSfs) mulC8 = nullptr;
    decltype(&nuqiDiv_32f_C1IR) div = nullptr;
    decltype(&nuqiDivC_16s_C1IRSfs) divC = nullptr;
    decltype(&nuqiConvert_8u16s_C1R) cvt8to16 = nullptr;
    decltype(&nuqiConvert_16s8u_C1R) cvt16to8 = nullptr;
    decltype(&nuqiConvert_16s32f_C1R) cvt16to32f = nullptr;
    decltype(&nuqiConvert_32f16s_C1R) cvt32fto16 = nullptr;
    decltype(&nuqiThreshold_LT_16s_C1IR) ltI16 = nullptr;
    decltype(&nuqiThreshold_LT_8u_C1IR) lt8 = nullptr;
    decltype(&nuqiThreshold_GT_8u_C1IR) gt8 = nullptr;
    decltype(&nuqiAbs_16s_C1IR) abs16 = nullptr;
    decltype(&nuqiCopy_8u_C1R) copy8 = nullptr;
    decltype(&nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R) dctFwd = nullptr;
    decltype(&nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R) dctInv = nullptr;
};

Exports g;
bool g_bound = false;
PyObject* g_check = nullptr;  // kelvorfuncs.errors.check(status, export): raises or warns

constexpr npy_intp kInt32Max = 2147483647;

py::object notImplemented() { return py::reinterpret_borrow<py::object>(Py_NotImplemented); }

struct Operand {
    char* data = nullptr;
    npy_intp step = 0;   // bytes between rows (the row's bytes for a single row)
    npy_intp width = 0;  // elements
    npy_intp height = 0;
    npy_intp rowBytes = 0;
    char* end = nullptr;  // one past the last byte the operand addresses
    PyObject* array = nullptr;

    ImageSize size() const { return ImageSize{static_cast<int32_t>(width), static_cast<int32_t>(height)}; }
    ImageSize rows(npy_intp count) const { return ImageSize{static_cast<int32_t>(width), static_cast<int32_t>(count)}; }
    char* row(npy_intp y) const { return data + y * step; }
    int32_t step32() const { return static_cast<int32_t>(step); }
    Nuqi16s* s16() const { return reinterpret_cast<Nuqi16s*>(data); }
    Nuqi32f* f32() const { return reinterpret_cast<Nuqi32f*>(data); }
};

// True when o is an image this fast path takes; fills r. Everything else is left to Python.
bool operand(PyObject* o, int typenum, bool writable, bool evenStep, Operand& r) {
    if (!PyArray_CheckExact(o)) return false;
    auto* a = reinterpret_cast<PyArrayObject*>(o);
    if (PyArray_NDIM(a) != 2 || PyArray_TYPE(a) != typenum || !PyArray_ISNOTSWAPPED(a)) return false;
    if (writable && !PyArray_ISWRITEABLE(a)) return false;
    const npy_intp* dims = PyArray_DIMS(a);
    const npy_intp* strides = PyArray_STRIDES(a);
    const npy_intp height = dims[0], width = dims[1], item = PyArray_ITEMSIZE(a);
    if (height < 1 || width < 1 || height > kInt32Max || width > kInt32Max) return false;
    if (width > 1 && strides[1] != item) return false;
    const npy_intp rowBytes = width * item;
    if (rowBytes > kInt32Max) return false;
    npy_intp step = rowBytes;
    if (height > 1) {
        step = strides[0];
        // Rows that overlap one another, or odd steps where rows move in 16-bit elements.
        if (step < rowBytes || step > kInt32Max || (evenStep && (step & 1))) return false;
    }
    r.data = static_cast<char*>(PyArray_DATA(a));
    r.step = step;
    r.width = width;
    r.height = height;
    r.rowBytes = rowBytes;
    r.end = r.data + (height - 1) * step + rowBytes;
    r.array = o;
    return true;
}

bool sameShape(const Operand& a, const Operand& b) { return a.width == b.width && a.height == b.height; }
bool disjoint(const Operand& a, const Operand& b) { return a.end <= b.data || b.end <= a.data; }
// The same elements: same address, shape and row step (a single row has no step to compare).
bool identical(const Operand& a, const Operand& b) {
    return a.data == b.data && sameShape(a, b) && (a.height == 1 || a.step == b.step) && a.rowBytes == b.rowBytes;
}

// An exact Python int within lo..hi (bools and numpy scalars go to the Python path).
bool smallInt(PyObject* o, long lo, long hi, long& v) {
    if (!PyLong_CheckExact(o)) return false;
    int overflow = 0;
    const long x = PyLong_AsLongAndOverflow(o, &overflow);
    if (overflow || (x == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        return false;
    }
    if (x < lo || x > hi) return false;
    v = x;
    return true;
}

bool scaleFactor(PyObject* o, int32_t& sf) {
    long v = 0;
    if (!smallInt(o, -2147483647L - 1, 2147483647L, v)) return false;
    sf = static_cast<int32_t>(v);
    return true;
}

// A new C-ordered array shaped like op.
py::object newLike(const Operand& op, int typenum, Operand& r) {
    npy_intp dims[2] = {op.height, op.width};
    PyObject* o = PyArray_SimpleNew(2, dims, typenum);
    if (!o) throw py::error_already_set();
    py::object result = py::reinterpret_steal<py::object>(o);
    if (!operand(o, typenum, true, false, r)) throw py::value_error("kelvorfuncs: a new array is not an image");
    return result;
}

// Raises (through the package's check) for an error, warns for a warning.
void report(int status, const char* exportName) {
    if (status == 0) return;
    PyObject* r = PyObject_CallFunction(g_check, "is", status, exportName);
    if (!r) throw py::error_already_set();
    Py_DECREF(r);
}

// A separate result of an in-place export: dst = copy of src, then op(0, rows) on dst, without
// the GIL. Copying in bands of 32 KiB to 1 MiB, each worked on while it is in the cache, measured
// no faster on 2048 x 2048 int16 images (the exports have a setup cost per call that grows with
// the row length, about 2.5 us for 2048 columns), so the copy is made whole.
template <class Op>
int copyThen(const Operand& src, const Operand& dst, Op op) {
    py::gil_scoped_release nogil;
    for (npy_intp y = 0; y < dst.height; ++y) std::memcpy(dst.row(y), src.row(y), dst.rowBytes);
    return op(0, dst.height);
}

template <class Op>
int whole(Op op) {
    py::gil_scoped_release nogil;
    return op();
}

void requireBound() {
    if (!g_bound) throw py::value_error("kelvorfuncs._native: bind() has not been called");
}

// --- two-image and constant arithmetic --------------------------------------------------------

enum class Kind { add, mul, sub, div };

py::object twoImages(Kind kind, py::handle ha, py::handle hb, py::handle hsf, py::handle hout) {
    const int type = kind == Kind::div ? NPY_FLOAT32 : NPY_INT16;
    Operand a, b, d;
    int32_t sf = 0;
    if (!operand(ha.ptr(), type, false, false, a) || !operand(hb.ptr(), type, false, false, b) || !sameShape(a, b) ||
        !scaleFactor(hsf.ptr(), sf) || (kind == Kind::div && sf != 0))
        return notImplemented();
    py::object result;
    const bool fresh = hout.is_none();
    if (fresh) {
        result = newLike(a, type, d);
    } else {
        if (!operand(hout.ptr(), type, true, false, d) || !sameShape(a, d)) return notImplemented();
        result = py::reinterpret_borrow<py::object>(hout);
    }
    const bool outIsA = !fresh && identical(d, a);
    const bool outIsB = !fresh && identical(d, b);
    auto clearOf = [&](const Operand& x, bool same) { return fresh || same || disjoint(d, x); };
    int status = 0;
    const char* name = "";
    switch (kind) {
        case Kind::add:
        case Kind::mul: {
            auto fn = kind == Kind::add ? g.add : g.mul;
            name = kind == Kind::add ? "nuqiAdd_16s_C1IRSfs" : "nuqiMul_16s_C1IRSfs";
            if (outIsA && clearOf(b, outIsB)) {
                status = whole([&] { return fn(b.s16(), b.step32(), d.s16(), d.step32(), d.size(), sf); });
            } else if (outIsB && clearOf(a, false)) {  // b * a: the other operand goes into out
                status = whole([&] { return fn(a.s16(), a.step32(), d.s16(), d.step32(), d.size(), sf); });
            } else if (clearOf(a, false) && clearOf(b, false)) {
                status = copyThen(a, d, [&](npy_intp y, npy_intp n) {
                    return fn(reinterpret_cast<Nuqi16s*>(b.row(y)), b.step32(), reinterpret_cast<Nuqi16s*>(d.row(y)),
                              d.step32(), d.rows(n), sf);
                });
            } else {
                return notImplemented();
            }
            break;
        }
        case Kind::sub:
            if (outIsA && clearOf(b, outIsB)) {
                name = "nuqiSub_16s_C1IRSfs";
                status = whole([&] { return g.subI(b.s16(), b.step32(), d.s16(), d.step32(), d.size(), sf); });
            } else if (clearOf(a, false) && clearOf(b, false)) {
                name = "nuqiSub_16s_C1RSfs";
                status = whole([&] {
                    return g.sub(b.s16(), b.step32(), a.s16(), a.step32(), d.s16(), d.step32(), d.size(), sf);
                });
            } else {
                return notImplemented();
            }
            break;
        case Kind::div:
            name = "nuqiDiv_32f_C1IR";
            if (outIsA && clearOf(b, outIsB)) {
                status = whole([&] { return g.div(b.f32(), b.step32(), d.f32(), d.step32(), d.size()); });
            } else if (clearOf(a, false) && clearOf(b, false)) {
                status = copyThen(a, d, [&](npy_intp y, npy_intp n) {
                    return g.div(reinterpret_cast<Nuqi32f*>(b.row(y)), b.step32(), reinterpret_cast<Nuqi32f*>(d.row(y)),
                                 d.step32(), d.rows(n));
                });
            } else {
                return notImplemented();
            }
            break;
    }
    report(status, name);
    return result;
}

// An in-place export of one image and its arguments: out= the source itself, a separate
// array sharing nothing with it, or a new array.
template <class Call>
py::object inPlace(py::handle hsrc, int type, bool evenStep, py::handle hout, const char* name, Call call) {
    Operand s, d;
    if (!operand(hsrc.ptr(), type, false, false, s)) return notImplemented();
    py::object result;
    int status = 0;
    if (hout.is_none()) {
        result = newLike(s, type, d);
        status = copyThen(s, d, [&](npy_intp y, npy_intp n) { return call(d.row(y), d.step32(), d.rows(n)); });
    } else {
        if (!operand(hout.ptr(), type, true, evenStep, d) || !sameShape(s, d)) return notImplemented();
        result = py::reinterpret_borrow<py::object>(hout);
        if (identical(s, d)) {
            status = whole([&] { return call(d.data, d.step32(), d.size()); });
        } else if (disjoint(s, d)) {
            status = copyThen(s, d, [&](npy_intp y, npy_intp n) { return call(d.row(y), d.step32(), d.rows(n)); });
        } else {
            return notImplemented();
        }
    }
    report(status, name);
    return result;
}

py::object constant(Kind kind, py::handle ha, py::handle hv, py::handle hsf, py::handle hout) {
    int32_t sf = 0;
    long v = 0;
    if (!scaleFactor(hsf.ptr(), sf) || !PyArray_CheckExact(ha.ptr())) return notImplemented();
    const int type = PyArray_TYPE(reinterpret_cast<PyArrayObject*>(ha.ptr()));
    if (type == NPY_UINT8 && kind == Kind::mul) {
        if (!smallInt(hv.ptr(), 0, 255, v)) return notImplemented();
        const auto c = static_cast<Nuqi8u>(v);
        return inPlace(ha, NPY_UINT8, false, hout, "nuqiMulC_8u_C1IRSfs", [&](char* p, int32_t step, ImageSize n) {
            return g.mulC8(c, reinterpret_cast<Nuqi8u*>(p), step, n, sf);
        });
    }
    if (type != NPY_INT16 || !smallInt(hv.ptr(), -32768, 32767, v)) return notImplemented();
    const auto c = static_cast<Nuqi16s>(v);
    switch (kind) {
        case Kind::add:
            return inPlace(ha, NPY_INT16, false, hout, "nuqiAddC_16s_C1IRSfs", [&](char* p, int32_t step, ImageSize n) {
                return g.addC(c, reinterpret_cast<Nuqi16s*>(p), step, n, sf);
            });
        case Kind::mul:
            return inPlace(ha, NPY_INT16, false, hout, "nuqiMulC_16s_C1IRSfs", [&](char* p, int32_t step, ImageSize n) {
                return g.mulC(c, reinterpret_cast<Nuqi16s*>(p), step, n, sf);
            });
        case Kind::div:
            // Dividing by 0 is refused before anything is written; the Python path keeps that
            // true for a separate out= as well.
            if (c == 0) return notImplemented();
            return inPlace(ha, NPY_INT16, false, hout, "nuqiDivC_16s_C1IRSfs", [&](char* p, int32_t step, ImageSize n) {
                return g.divC(c, reinterpret_cast<Nuqi16s*>(p), step, n, sf);
            });
        case Kind::sub:
            break;
    }
    return notImplemented();
}

py::object arith(Kind kind, py::handle a, py::handle b, py::handle sf, py::handle out) {
    requireBound();
    if (PyArray_Check(b.ptr())) return twoImages(kind, a, b, sf, out);
    if (kind == Kind::sub) return notImplemented();
    return constant(kind, a, b, sf, out);
}

// --- thresholds, absolute value, conversion, copy ---------------------------------------------

enum class Threshold { lt, gt };

py::object threshold(Threshold which, py::handle hsrc, py::handle ht, py::handle hout) {
    requireBound();
    if (!PyArray_CheckExact(hsrc.ptr())) return notImplemented();
    const int type = PyArray_TYPE(reinterpret_cast<PyArrayObject*>(hsrc.ptr()));
    long t = 0;
    if (type == NPY_UINT8) {
        if (!smallInt(ht.ptr(), 0, 255, t)) return notImplemented();
        const auto v = static_cast<Nuqi8u>(t);
        auto fn = which == Threshold::lt ? g.lt8 : g.gt8;
        return inPlace(hsrc, NPY_UINT8, false, hout,
                       which == Threshold::lt ? "nuqiThreshold_LT_8u_C1IR" : "nuqiThreshold_GT_8u_C1IR",
                       [&](char* p, int32_t step, ImageSize n) { return fn(reinterpret_cast<Nuqi8u*>(p), step, n, v); });
    }
    if (type == NPY_INT16 && which == Threshold::lt) {
        if (!smallInt(ht.ptr(), -32768, 32767, t)) return notImplemented();
        const auto v = static_cast<Nuqi16s>(t);
        return inPlace(hsrc, NPY_INT16, true, hout, "nuqiThreshold_LT_16s_C1IR", [&](char* p, int32_t step, ImageSize n) {
            return g.ltI16(reinterpret_cast<Nuqi16s*>(p), step, n, v);
        });
    }
    return notImplemented();
}

py::object absolute(py::handle hsrc, py::handle hout) {
    requireBound();
    return inPlace(hsrc, NPY_INT16, true, hout, "nuqiAbs_16s_C1IR", [&](char* p, int32_t step, ImageSize n) {
        return g.abs16(reinterpret_cast<Nuqi16s*>(p), step, n);
    });
}

// Source to a separate or new destination of another type; the two must share no byte.
template <class Call>
py::object twoTypes(py::handle hsrc, int from, int to, py::handle hout, const char* name, Call call) {
    Operand s, d;
    if (!operand(hsrc.ptr(), from, false, false, s)) return notImplemented();
    py::object result;
    if (hout.is_none()) {
        result = newLike(s, to, d);
    } else {
        if (!operand(hout.ptr(), to, true, false, d) || !sameShape(s, d) || !disjoint(s, d)) return notImplemented();
        result = py::reinterpret_borrow<py::object>(hout);
    }
    report(whole([&] { return call(s, d); }), name);
    return result;
}

// dtype: the numpy type object or dtype; rounding: "zero" or "nearest" (others: Python path).
py::object convert(py::handle hsrc, py::handle hdtype, py::handle hrounding, py::handle hout) {
    requireBound();
    if (!PyArray_CheckExact(hsrc.ptr())) return notImplemented();
    const int from = PyArray_TYPE(reinterpret_cast<PyArrayObject*>(hsrc.ptr()));
    int to = -1;
    if (PyArray_DescrCheck(hdtype.ptr())) {
        to = reinterpret_cast<PyArray_Descr*>(hdtype.ptr())->type_num;
        if (!PyArray_ISNBO(reinterpret_cast<PyArray_Descr*>(hdtype.ptr())->byteorder)) return notImplemented();
    } else if (hdtype.ptr() == reinterpret_cast<PyObject*>(&PyUInt8ArrType_Type)) {
        to = NPY_UINT8;
    } else if (hdtype.ptr() == reinterpret_cast<PyObject*>(&PyInt16ArrType_Type)) {
        to = NPY_INT16;
    } else if (hdtype.ptr() == reinterpret_cast<PyObject*>(&PyFloat32ArrType_Type)) {
        to = NPY_FLOAT32;
    } else {
        return notImplemented();
    }
    if (from == NPY_UINT8 && to == NPY_INT16)
        return twoTypes(hsrc, from, to, hout, "nuqiConvert_8u16s_C1R", [](const Operand& s, const Operand& d) {
            return g.cvt8to16(reinterpret_cast<Nuqi8u*>(s.data), s.step32(), reinterpret_cast<Nuqi16s*>(d.data),
                              d.step32(), s.size());
        });
    if (from == NPY_INT16 && to == NPY_UINT8)
        return twoTypes(hsrc, from, to, hout, "nuqiConvert_16s8u_C1R", [](const Operand& s, const Operand& d) {
            return g.cvt16to8(reinterpret_cast<Nuqi16s*>(s.data), s.step32(), reinterpret_cast<Nuqi8u*>(d.data),
                              d.step32(), s.size());
        });
    if (from == NPY_INT16 && to == NPY_FLOAT32)
        return twoTypes(hsrc, from, to, hout, "nuqiConvert_16s32f_C1R", [](const Operand& s, const Operand& d) {
            return g.cvt16to32f(reinterpret_cast<Nuqi16s*>(s.data), s.step32(), reinterpret_cast<Nuqi32f*>(d.data),
                                d.step32(), s.size());
        });
    if (from == NPY_FLOAT32 && to == NPY_INT16) {
        if (!PyUnicode_CheckExact(hrounding.ptr())) return notImplemented();
        int mode;
        if (PyUnicode_CompareWithASCIIString(hrounding.ptr(), "zero") == 0)
            mode = 0;
        else if (PyUnicode_CompareWithASCIIString(hrounding.ptr(), "nearest") == 0)
            mode = 1;
        else
            return notImplemented();
        return twoTypes(hsrc, from, to, hout, "nuqiConvert_32f16s_C1R", [mode](const Operand& s, const Operand& d) {
            return g.cvt32fto16(reinterpret_cast<Nuqi32f*>(s.data), s.step32(), reinterpret_cast<Nuqi16s*>(d.data),
                                d.step32(), s.size(), static_cast<RoundMode>(mode));
        });
    }
    return notImplemented();
}

py::object copy(py::handle hsrc, py::handle hout) {
    requireBound();
    return twoTypes(hsrc, NPY_UINT8, NPY_UINT8, hout, "nuqiCopy_8u_C1R", [](const Operand& s, const Operand& d) {
        return g.copy8(reinterpret_cast<Nuqi8u*>(s.data), s.step32(), reinterpret_cast<Nuqi8u*>(d.data), d.step32(),
                       s.size());
    });
}

// --- 8x8 blocks of a whole image ---------------------------------------------------------------
// The Python functions validate the arrays (and copy an input that overlaps the output); these
// take the addresses and run every block without the GIL. The table is copied first, so it
// stays the same for every block whatever the output overwrites.

// The loop of both directions: block bx of block row by has its pixels 8 * by rows and 8 * bx
// bytes into the image (pixelStep bytes per row) and its coefficients by row strides and bx block
// strides into the coefficient array; runBlock(pixels, pixelStep, coefficients, table) is one call
// of the library. The first failing block's status is returned.
template <class Pixel, class Coef, class RunBlock>
int eachBlock(std::uintptr_t pixels, std::int64_t pixelStep, std::uintptr_t coefs, std::int64_t coefRowStride,
              std::int64_t coefBlockStride, std::int64_t blockRows, std::int64_t blockCols, std::uintptr_t table,
              RunBlock runBlock) {
    requireBound();
    alignas(32) Nuqi16u t[64];
    std::memcpy(t, reinterpret_cast<const void*>(table), sizeof t);
    py::gil_scoped_release nogil;
    auto* p = reinterpret_cast<char*>(pixels);
    auto* c = reinterpret_cast<char*>(coefs);
    const auto step = static_cast<int32_t>(pixelStep);
    for (std::int64_t by = 0; by < blockRows; ++by) {
        char* pixelRow = p + 8 * by * pixelStep;
        char* coefRow = c + by * coefRowStride;
        for (std::int64_t bx = 0; bx < blockCols; ++bx) {
            const int status = runBlock(reinterpret_cast<Pixel*>(pixelRow + 8 * bx), step,
                                        reinterpret_cast<Coef*>(coefRow + bx * coefBlockStride), t);
            if (status) return status;
        }
    }
    return 0;
}

int dctFwdBlocks(std::uintptr_t src, std::int64_t srcStep, std::int64_t blockRows, std::int64_t blockCols,
                 std::uintptr_t dst, std::int64_t dstRowStride, std::int64_t dstBlockStride, std::uintptr_t table) {
    return eachBlock<const Nuqi8u, Nuqi16s>(
        src, srcStep, dst, dstRowStride, dstBlockStride, blockRows, blockCols, table,
        [](const Nuqi8u* pixels, int32_t step, Nuqi16s* coefs, const Nuqi16u* t) { return g.dctFwd(pixels, step, coefs, t); });
}

int dctInvBlocks(std::uintptr_t src, std::int64_t srcRowStride, std::int64_t srcBlockStride, std::int64_t blockRows,
                 std::int64_t blockCols, std::uintptr_t dst, std::int64_t dstStep, std::uintptr_t table) {
    return eachBlock<Nuqi8u, const Nuqi16s>(
        dst, dstStep, src, srcRowStride, srcBlockStride, blockRows, blockCols, table,
        [](Nuqi8u* pixels, int32_t step, const Nuqi16s* coefs, const Nuqi16u* t) { return g.dctInv(coefs, pixels, step, t); });
}

template <class F>
void take(const py::dict& addresses, const char* name, F& slot) {
    slot = reinterpret_cast<F>(addresses[name].cast<std::uintptr_t>());
}

void bind(const py::dict& addresses, py::object check) {
    take(addresses, "nuqiAdd_16s_C1IRSfs", g.add);
    take(addresses, "nuqiAddC_16s_C1IRSfs", g.addC);
    take(addresses, "nuqiSub_16s_C1IRSfs", g.subI);
    take(addresses, "nuqiSub_16s_C1RSfs", g.sub);
    take(addresses, "nuqiMul_16s_C1IRSfs", g.mul);
    take(addresses, "nuqiMulC_16s_C1IRSfs", g.mulC);
    take(addresses, "nuqiMulC_8u_C1IRSfs", g.mulC8);
    take(addresses, "nuqiDiv_32f_C1IR", g.div);
    take(addresses, "nuqiDivC_16s_C1IRSfs", g.divC);
    take(addresses, "nuqiConvert_8u16s_C1R", g.cvt8to16);
    take(addresses, "nuqiConvert_16s8u_C1R", g.cvt16to8);
    take(addresses, "nuqiConvert_16s32f_C1R", g.cvt16to32f);
    take(addresses, "nuqiConvert_32f16s_C1R", g.cvt32fto16);
    take(addresses, "nuqiThreshold_LT_16s_C1IR", g.ltI16);
    take(addresses, "nuqiThreshold_LT_8u_C1IR", g.lt8);
    take(addresses, "nuqiThreshold_GT_8u_C1IR", g.gt8);
    take(addresses, "nuqiAbs_16s_C1IR", g.abs16);
    take(addresses, "nuqiCopy_8u_C1R", g.copy8);
    take(addresses, "nuqiDCTQuantFwd8x8LS_JPEG_8u16s_C1R", g.dctFwd);
    take(addresses, "nuqiDCTQuantInv8x8LS_JPEG_16s8u_C1R", g.dctInv);
    Py_XDECREF(g_check);
    g_check = check.release().ptr();  // kept for the life of the process
    g_bound = true;
}

}  // namespace

PYBIND11_MODULE(_native, m) {
    if (_import_array() < 0) throw py::error_already_set();
    m.doc() = "Fast paths of kelvorfuncs (private; use the package's functions).";
    m.def("bind", &bind, "Takes the export addresses (name: int) and the status handler check(status, export).");
    m.def("add", [](py::handle a, py::handle b, py::handle sf, py::handle out) { return arith(Kind::add, a, b, sf, out); });
    m.def("sub", [](py::handle a, py::handle b, py::handle sf, py::handle out) { return arith(Kind::sub, a, b, sf, out); });
    m.def("mul", [](py::handle a, py::handle b, py::handle sf, py::handle out) { return arith(Kind::mul, a, b, sf, out); });
    m.def("div", [](py::handle a, py::handle b, py::handle sf, py::handle out) { return arith(Kind::div, a, b, sf, out); });
    m.def("threshold_lt", [](py::handle s, py::handle t, py::handle out) { return threshold(Threshold::lt, s, t, out); });
    m.def("threshold_gt", [](py::handle s, py::handle t, py::handle out) { return threshold(Threshold::gt, s, t, out); });
    m.def("absolute", &absolute);
    m.def("convert", &convert);
    m.def("copy", &copy);
    m.def("dct_fwd_blocks", &dctFwdBlocks);
    m.def("dct_inv_blocks", &dctInvBlocks);
}
