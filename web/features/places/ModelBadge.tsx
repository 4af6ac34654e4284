import { modelDisplayName, modelIdOf, modelVendor, modelVendors } from "./model/languageModels";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { ModelVendorIcon } from "./BrandIcons";

// A language model as people name it, with its vendor's mark; the whole id
// as the tooltip. Nothing for an empty model.
export function ModelBadge({ model, className }: { model: string | null | undefined; className?: string }) {
  const id = modelIdOf(model);
  if (id === null || !model) return null;
  const vendor = modelVendor(id);
  const name = modelDisplayName(id);
  const vendorLabel = vendor ? modelVendors[vendor].label : null;
  const spokenVendor = vendorLabel && !name.toLowerCase().startsWith(vendorLabel.toLowerCase()) ? vendorLabel : null;
  return (
    <Tooltip content={model}>
      <span data-slot="model-badge" className={cn("inline-flex min-w-0 items-center gap-1.5", className)}>
        <ModelVendorIcon vendor={vendor} className="shrink-0 text-text-sub-600" />
        {spokenVendor && <span className="sr-only">{spokenVendor} </span>}
        <span className="truncate">{name}</span>
      </span>
    </Tooltip>
  );
}
