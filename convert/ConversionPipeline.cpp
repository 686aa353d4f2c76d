#include "channel/ConversionHost.h"
#include "channel/ConversionState.h"
#include "channel/TargetAssembly.h"
#include "convert/Unit2.h"

void RunConversion() {
  Host().AddStatusLine("Compressing the service file");
  if (!CompressServiceData()) return;
  // A cancel that came as the compression finished still ends the run without a target.
  if (Host().CancelRequested()) {
    Conversion.ReleasePayload();
    ReportCancelled();
    return;
  }
  Host().AddStatusLine("Compression of the Service DataBase Finished");
  Host().AddStatusLine("Creating the New A2.xx ZARVO Channel File");
  AssembleTargetFile();
}
