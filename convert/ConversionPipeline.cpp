#include "channel/ConversionHost.h"
#include "channel/TargetAssembly.h"
#include "convert/Unit2.h"

void RunConversion() {
  Host().AddStatusLine("Compressing the service file");
  if (!CompressServiceData()) return;
  Host().AddStatusLine("Compression of the Service DataBase Finished");
  Host().AddStatusLine("Creating the New A2.xx ZARVO Channel File");
  AssembleTargetFile();
}
