#pragma once
// The port's objects keep their platform state behind a pointer, so the
// library's headers never see the host's file or lock types. The holder
// deletes its implementation through the base's virtual destructor; only
// the port's own source knows the implementation's type.
//
// Thread ownership: as the owning object's.

namespace Orvane {

class NavImplBase {
public:
  NavImplBase() = default;
  NavImplBase(const NavImplBase&) = delete;
  NavImplBase& operator=(const NavImplBase&) = delete;
  virtual ~NavImplBase() = default;
};

template <class tImpl>
class NavPimpl {
public:
  NavPimpl(const NavPimpl&) = delete;
  NavPimpl& operator=(const NavPimpl&) = delete;
  virtual ~NavPimpl() { delete impl_; }

protected:
  // impl is a tImpl, which derives from NavImplBase.
  explicit NavPimpl(NavImplBase* impl) : impl_(impl) {}
  // The implementation, for the port's source, where tImpl is complete.
  tImpl* Impl() const { return static_cast<tImpl*>(impl_); }

private:
  NavImplBase* impl_;
};

}  // namespace Orvane
