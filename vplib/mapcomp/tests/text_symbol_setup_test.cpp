// The current text symbol applied to the kernel, and the text symbols' call
// table filled by map composition.
#include "mapcomp_fixture.hpp"
#include "vplib/ctxsys/ctxsys.hpp"

namespace {

class TextSymbolSetup : public MapComp {
 protected:
  void SetUp() override {
    MapComp::SetUp();
    vp::ctxcmn = vp::CtxCmn{};
    mc::install();
  }
  void TearDown() override { vp::set_text_hooks({}); }
};

TEST_F(TextSymbolSetup, TheCurrentSymbolSetsTheKernelsTextAttributes) {
  int st = 0;
  vp::ctx_define_template(3, st);
  vp::CTXSYM(3);
  vp::CTXANG(30.0f);
  vp::CTXSIZ({0.0f, 0.25f});
  vp::CTXGAP(0.0f, 2.0f);
  mc::CTXCLR(5);
  vp::CTXSCL(2.0f);
  vp::ctxcmn.font[1] = 2;
  vp::ctxcmn.typesetting[1] = 1;
  vp::ctxcmn.direction[1] = 4;
  mc::CTXIGL();
  EXPECT_FLOAT_EQ(vp::iglsta.text_angle, 30.0f * vp::iglsta.angle_factor);
  EXPECT_EQ(vp::ctxcmn.current_kind, 1);
  // The colour went through the device colour index and back.
  EXPECT_EQ(vp::VALCTX(3), 5);
  EXPECT_EQ(vp::iglsta.text_colour, vp::ctxcmn.colour[1]);
  // A deleted current symbol only marks the text kind.
  vp::CTXDEL(3);
  vp::ctxcmn.font[1] = -1;
  vp::ctxcmn.slot_of[3] = 1;
  vp::iglsta.text_angle = 9.0f;
  mc::CTXIGL();
  EXPECT_EQ(vp::ctxcmn.current_kind, -1);
  EXPECT_EQ(vp::iglsta.text_angle, 9.0f);
  // An undefined one changes nothing.
  vp::ctxcmn.current_kind = 0;
  vp::CTXSYM(4);
  mc::CTXIGL();
  EXPECT_EQ(vp::ctxcmn.current_kind, 0);
}

}  // namespace
