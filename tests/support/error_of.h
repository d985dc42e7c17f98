// The classic error number that a piece of code raises (a rt::RuntimeError or
// one of its kinds, such as dao::DaoError); 0 when it raises none.
//
//   EXPECT_EQ(qvtest::errorOf([&] { rs.MoveNext(); }), dao::kErrNoCurrentRecord);
#pragma once

#include "platform/runtime/variant.h"

namespace qvtest {

template <class F>
int errorOf(F&& f) {
  try {
    f();
  } catch (const rt::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace qvtest
