// The stock classes with behaviour of their own.
#include "stock/StockClasses.h"

#include "stock/StockContext.h"

namespace grim {

void CSound::Play(bool loop) {
    const Value& sample = GetField("Sound");
    if (!HasContext() || !sample.IsString() || sample.AsString().empty()) return;
    Vec3 at;
    FromValue(GetField("Pos"), at);
    // A Near or Far that is no number falls back to 10 or 50.
    const double nearDist = GetField("Near").AsNumber(10), farDist = GetField("Far").AsNumber(50);
    Ctx().E.sound->Play3D(sample.AsString(), at, nearDist, farDist);
    playing_ = loop;
}

void EEntity::Apply() {
    if (!HasContext() || _Entity == NoEntity) return;
    // Visible and Pos are each optional: a value of another form leaves that property of the
    // entity as it was.
    const Value visible = GetField("Visible");
    if (visible.IsBool()) Ctx().E.entity->EnableDraw(_Entity, visible.AsBool());
    Vec3 p;
    if (FromValue(GetField("Pos"), p)) Ctx().E.entity->SetPosition(_Entity, p);
}

void FadeInOut::New(bool fadeIn, double seconds) {
    FadeIn = fadeIn;
    Time = seconds;
    Age = 0;
}

void FadeInOut::DeclareFields(FieldList<FadeInOut>& f) {
    f.Add("FadeIn", &FadeInOut::FadeIn).Add("Time", &FadeInOut::Time).Add("Age", &FadeInOut::Age);
}

void FadeInOut::Tick(double delta) {
    Age += delta;
    // With Time 1 and ticks of 0.4, Age reaches 1.2 in the third tick and the process is marked
    // for deletion; a Time of 0 ends it in the first.
    if (Age >= Time && HasContext()) Ctx().GObjects.ToKill(this);
}

}  // namespace grim
