#include "r/label_vector.h"

#include "core/common/errors.h"
#include "core/text/utf8_text.h"

#include <R_ext/Altrep.h>
#include <R_ext/Rdynload.h>

#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <utility>

namespace dendrokit {

namespace {

// The class; its pointer stays null until registered.
R_altrep_class_t label_class;

// What a label vector's external pointer owns: its labels, and how many
// strings R has had made one at a time, none of them kept.
struct LazyLabels {
  LabelSlice labels;
  std::size_t strings_read = 0;
};

// Once R has read as many strings one at a time as an eighth of the labels,
// the reads are taken for a pass over all of them (==, match(), c(), a
// loop), and the strings are made and kept: the first pass costs an eighth
// more, every later one what a plain vector costs, and a few reads by
// position keep nothing.
constexpr std::size_t share_read_before_keeping = 8;

// data1: an external pointer owning the LazyLabels, or NULL once the
// strings are the labels; data2: the strings once kept, or NULL.
LazyLabels* lazy_of(SEXP vector) {
  const SEXP pointer = R_altrep_data1(vector);
  return pointer == R_NilValue ? nullptr : static_cast<LazyLabels*>(R_ExternalPtrAddr(pointer));
}

const LabelSlice* slice_of(SEXP vector) {
  const LazyLabels* lazy = lazy_of(vector);
  return lazy == nullptr ? nullptr : &lazy->labels;
}

void delete_labels(SEXP pointer) {
  delete static_cast<LazyLabels*>(R_ExternalPtrAddr(pointer));
  R_ClearExternalPtr(pointer);
}

// An external pointer that owns `labels`. R's allocation may jump, and
// leaves `labels` the caller's.
SEXP labels_pointer(LabelSlice&& labels) {
  SEXP pointer = PROTECT(R_MakeExternalPtr(nullptr, Rf_install("dendrokit_labels"), R_NilValue));
  R_RegisterCFinalizer(pointer, delete_labels);
  LazyLabels* lazy = new (std::nothrow) LazyLabels();
  if (lazy == nullptr) Rf_error("there is not enough memory for labels");
  lazy->labels = std::move(labels);
  R_SetExternalPtrAddr(pointer, lazy);
  UNPROTECT(1);
  return pointer;
}

SEXP strings_made(SEXP vector) {
  SEXP strings = R_altrep_data2(vector);
  if (strings != R_NilValue) return strings;
  const LabelSlice& labels = *slice_of(vector);
  const R_xlen_t count = static_cast<R_xlen_t>(labels.count);
  strings = PROTECT(Rf_allocVector(STRSXP, count));
  for (R_xlen_t position = 0; position < count; ++position) {
    SET_STRING_ELT(strings, position, read_text_string(labels.text(static_cast<std::size_t>(position))));
  }
  R_set_altrep_data2(vector, strings);
  UNPROTECT(1);
  return strings;
}

// The string of one label, kept or made for the caller alone.
SEXP string_at(SEXP vector, R_xlen_t position) {
  const SEXP strings = R_altrep_data2(vector);
  if (strings != R_NilValue) return STRING_ELT(strings, position);
  return read_text_string(slice_of(vector)->text(static_cast<std::size_t>(position)));
}

// From here on the strings may change: they are the labels.
void let_store_go(SEXP vector) { R_set_altrep_data1(vector, R_NilValue); }

R_xlen_t labels_length(SEXP vector) {
  const LabelSlice* labels = slice_of(vector);
  return labels != nullptr ? static_cast<R_xlen_t>(labels->count) : XLENGTH(R_altrep_data2(vector));
}

SEXP labels_element(SEXP vector, R_xlen_t position) {
  SEXP strings = R_altrep_data2(vector);
  if (strings == R_NilValue) {
    LazyLabels& lazy = *lazy_of(vector);
    if (++lazy.strings_read <= lazy.labels.count / share_read_before_keeping) {
      return read_text_string(lazy.labels.text(static_cast<std::size_t>(position)));
    }
    strings = strings_made(vector);
  }
  return STRING_ELT(strings, position);
}

void labels_set_element(SEXP vector, R_xlen_t position, SEXP value) {
  PROTECT(value);
  const SEXP strings = strings_made(vector);
  let_store_go(vector);
  SET_STRING_ELT(strings, position, value);
  UNPROTECT(1);
}

void* labels_data(SEXP vector, Rboolean writable) {
  const SEXP strings = strings_made(vector);
  if (writable) let_store_go(vector);
  return DATAPTR(strings);
}

const void* labels_data_if_made(SEXP vector) {
  const SEXP strings = R_altrep_data2(vector);
  return strings == R_NilValue ? nullptr : DATAPTR_RO(strings);
}

// R copies a vector to change it or to work on all of it (match() copies
// its table), so the strings are made and kept here, and the copy is a plain
// vector of them; a vector whose strings are the labels is copied by R.
SEXP labels_duplicate(SEXP vector, Rboolean) {
  if (slice_of(vector) == nullptr) return nullptr;
  return Rf_shallow_duplicate(strings_made(vector));
}

int labels_have_no_na(SEXP vector) { return slice_of(vector) != nullptr; }

// What .Internal(inspect()) shows: where the strings come from.
Rboolean labels_inspect(SEXP vector, int, int, int, void (*)(SEXP, int, int, int)) {
  const LazyLabels* lazy = lazy_of(vector);
  if (lazy == nullptr) {
    Rprintf(" dendrokit_labels: its strings, changed, are its labels\n");
  } else if (R_altrep_data2(vector) == R_NilValue) {
    Rprintf(" dendrokit_labels: %.0f labels of a store, %.0f strings made one at a time\n",
            static_cast<double>(lazy->labels.count), static_cast<double>(lazy->strings_read));
  } else {
    Rprintf(" dendrokit_labels: %.0f labels of a store, their strings kept\n", static_cast<double>(lazy->labels.count));
  }
  return TRUE;
}

// A vector whose strings may have changed is saved as its strings (R does so
// when the state is a null pointer).
SEXP labels_saved_state(SEXP vector) {
  const LabelSlice* labels = slice_of(vector);
  if (labels == nullptr) return nullptr;
  const std::string_view bytes = labels->saved_bytes();
  SEXP state = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(RAW(state), bytes.data(), bytes.size());
  return state;
}

// Gives the labels of `pointer` those saved in `state`; a message on
// failure. No R allocation happens here, and no exception leaves.
const char* read_saved_labels(SEXP pointer, SEXP state) noexcept {
  try {
    std::shared_ptr<const LabelStore> store =
        LabelStore::from_saved_bytes(reinterpret_cast<const char*>(RAW(state)), static_cast<std::size_t>(XLENGTH(state)));
    if (store->longest_text() > static_cast<std::size_t>(INT_MAX)) return "a saved label is longer than R's strings can be";
    static_cast<LazyLabels*>(R_ExternalPtrAddr(pointer))->labels = LabelSlice::all_of(std::move(store));
    return nullptr;
  } catch (const std::bad_alloc&) {
    return "there is not enough memory for the saved labels";
  } catch (const std::exception&) {
    return "the saved labels are damaged: they do not end with a NUL byte";
  }
}

// Raises a "dendrokit_error" as the package's R functions do, without a call.
[[noreturn]] void refuse_saved_labels(const char* message) {
  SEXP namespace_env = PROTECT(R_FindNamespace(PROTECT(Rf_mkString("dendrokit"))));
  SEXP call = PROTECT(Rf_lang3(Rf_install("abort"), PROTECT(Rf_mkString(message)), R_NilValue));
  Rf_eval(call, namespace_env);
  // abort() does not return.
  __builtin_unreachable();
}

SEXP labels_unserialize(SEXP, SEXP state) {
  if (TYPEOF(state) != RAWSXP) refuse_saved_labels("the saved labels are damaged: they are not a raw vector");
  SEXP pointer = PROTECT(labels_pointer(LabelSlice()));
  const char* failure = read_saved_labels(pointer, state);
  if (failure != nullptr) refuse_saved_labels(failure);
  SEXP vector = R_new_altrep(label_class, pointer, R_NilValue);
  UNPROTECT(1);
  return vector;
}

}  // namespace

SEXP read_text_string(std::string_view text) {
  return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), is_utf8(text) ? CE_UTF8 : CE_LATIN1);
}

SEXP rcpp_registerLabelVectors(SEXP library) {
  if (TYPEOF(library) != STRSXP || XLENGTH(library) != 1 || STRING_ELT(library, 0) == NA_STRING) {
    stop_no_loaded_library();
  }
  DllInfo* info = R_getDllInfo(CHAR(STRING_ELT(library, 0)));
  if (info == nullptr) stop_no_loaded_library();
  if (R_SEXP(label_class) != nullptr) return R_NilValue;
  R_altrep_class_t made = R_make_altstring_class("dendrokit_labels", "dendrokit", info);
  R_set_altrep_Length_method(made, labels_length);
  R_set_altrep_Serialized_state_method(made, labels_saved_state);
  R_set_altrep_Unserialize_method(made, labels_unserialize);
  R_set_altrep_Duplicate_method(made, labels_duplicate);
  R_set_altvec_Dataptr_method(made, labels_data);
  R_set_altvec_Dataptr_or_null_method(made, labels_data_if_made);
  R_set_altstring_Elt_method(made, labels_element);
  R_set_altstring_Set_elt_method(made, labels_set_element);
  R_set_altstring_No_NA_method(made, labels_have_no_na);
  R_set_altrep_Inspect_method(made, labels_inspect);
  label_class = made;
  return R_NilValue;
}

SEXP label_vector(std::unique_ptr<LabelSlice>& labels) {
  if (R_SEXP(label_class) == nullptr) Rf_error("the package's .onLoad has not registered its label vectors");
  SEXP pointer = PROTECT(labels_pointer(std::move(*labels)));
  labels.reset();
  SEXP vector = R_new_altrep(label_class, pointer, R_NilValue);
  UNPROTECT(1);
  return vector;
}

SEXP rcpp_plainLabels(SEXP labels) {
  if (!Rf_isNull(labels) && TYPEOF(labels) != STRSXP) stop_not_text(Rf_type2char(TYPEOF(labels)));
  if (R_SEXP(label_class) == nullptr || !R_altrep_inherits(labels, label_class)) return labels;
  return Rcpp::unwindProtect([&]() -> SEXP {
    const R_xlen_t count = XLENGTH(labels);
    SEXP strings = PROTECT(Rf_allocVector(STRSXP, count));
    for (R_xlen_t position = 0; position < count; ++position) {
      SET_STRING_ELT(strings, position, string_at(labels, position));
    }
    DUPLICATE_ATTRIB(strings, labels);
    UNPROTECT(1);
    return strings;
  });
}

SEXP make_label_strings(SEXP x) {
  if (R_SEXP(label_class) != nullptr && R_altrep_inherits(x, label_class)) strings_made(x);
  return x;
}

SEXP rcpp_hasStoredLabels(SEXP labels) {
  if (!Rf_isNull(labels) && TYPEOF(labels) != STRSXP) stop_not_text(Rf_type2char(TYPEOF(labels)));
  return Rf_ScalarLogical(stored_labels(labels) != nullptr);
}

const LabelSlice* stored_labels(SEXP x) {
  if (R_SEXP(label_class) == nullptr || !R_altrep_inherits(x, label_class)) return nullptr;
  return slice_of(x);
}

}  // namespace dendrokit
