&describe ws/parcels
&type cover %DSC$COVER% precision %DSC$PRECISION%
&type counts arcs %DSC$ARCS% segments %DSC$SEGMENTS% polygons %DSC$POLYGONS% tics %DSC$TICS% points %DSC$POINTS%
&type nodes max %DSC$MAX_NODE% nat %DSC$NAT_BYTES% links %DSC$LINKS% annos %DSC$ANNOS%
&type bytes pat %DSC$PAT_BYTES% aat %DSC$AAT_BYTES% xat %DSC$XAT_BYTES%
&type tolerances %DSC$FUZZY% %DSC$DANGLE% %DSC$QFUZZY_VERIFIED% %DSC$QDANGLE_VERIFIED%
&type box %DSC$XMIN% %DSC$YMIN% %DSC$XMAX% %DSC$YMAX%
&type topology %DSC$QTOPOLOGY% %DSC$TOPOLOGY_POLYGONS% edited %DSC$QEDIT%
&type index %DSC$INDEX_POINTS% %DSC$INDEX_ARCS% %DSC$INDEX_POLYGONS% %DSC$INDEX_ANNOS%
&type projection %PRJ$NAME% zone %PRJ$ZONE% fips [quote %PRJ$FIPSZONE%] units %PRJ$UNITS% cm [quote %PRJ$CM%]
&type full %DSC$FULL_COVER%
&type projection more %PRJ$SPHEROID% [quote %PRJ$DATUM%] %PRJ$XSHIFT% %PRJ$YSHIFT% [quote %PRJ$DENSIFY%] [quote %PRJ$GENERALIZE%] [quote %PRJ$ZUNITS%] [quote %PRJ$QUADRANT%] [quote %PRJ$SCALE%]
&describe ws/wells
&type wells polygons %DSC$POLYGONS% pat %DSC$PAT_BYTES% xat %DSC$XAT_BYTES% state %DSC$TOPOLOGY_POLYGONS% points %DSC$POINTS% precision %DSC$PRECISION%
&type wells projection [quote %PRJ$NAME%]
&describe ws/network
&type routes %DSC$ROUTESYSTEMS% [quote %DSC$ROUTENAMES%] [quote %DSC$ROUTES%] [quote %DSC$SECTIONS%]
&type regions %DSC$REGIONSUBCLASSES% %DSC$REGIONNAMES% %DSC$REGIONS% %DSC$REGION_PAT_BYTES% %DSC$TOPOLOGY_REGIONS% %DSC$INDEX_REGIONS%
&type annotation %DSC$ANNOTATIONSUBCLASSES% %DSC$ANNOTATIONNAMES% %DSC$ANNOTATIONS% %DSC$ANNOS% %DSC$INDEX_ANNOTATIONS%
&describe ws/elev
&type grid %GRD$GRID% %GRD$NCOLS% x %GRD$NROWS% dx %GRD$DX% dy %GRD$DY% type %GRD$TYPE% classes %GRD$NCLASS% vat %GRD$VAT_BYTES%
&type grid box %GRD$XMIN% %GRD$YMIN% %GRD$XMAX% %GRD$YMAX%
&type grid values %GRD$ZMIN% %GRD$ZMAX% %GRD$MEAN% %GRD$STDV%
&type lattice %LAT$XMIN% %LAT$YMIN% %LAT$XMAX% %LAT$YMAX%
&type image %IMG$FORMAT% %IMG$TYPE% %IMG$NCOLS% x %IMG$NROWS% bands %IMG$NBANDS% depth %IMG$DEPTH%
&type image flags %IMG$COMPRESSED% %IMG$COLORMAP% %IMG$ROTATED% dx %IMG$DX% dy %IMG$DY%
&type image values %IMG$ZMIN% %IMG$ZMAX% %IMG$MEAN% %IMG$STDV%
&type image box %IMG$XMIN% %IMG$YMIN% %IMG$XMAX% %IMG$YMAX%
&type still %DSC$COVER% %DSC$ARCS%
&type names %GRD$FULL_GRID% %IMG$IMAGE% %IMG$FULL_IMAGE%
&describe ws/temp
&type float grid %GRD$TYPE% %GRD$ZMIN% %GRD$ZMAX% %GRD$MEAN% %GRD$STDV% classes %GRD$NCLASS% vat %GRD$VAT_BYTES%
&describe ws/both
&type stack %STK$STACK% layers %STK$NLAYERS% type %STK$TYPE% %STK$NCOLS% x %STK$NROWS% bytes %STK$STK_BYTES%
&type stack name %STK$FULL_STACK%
&type stack box %STK$XMIN% %STK$YMIN% %STK$XMAX% %STK$YMAX% dx %STK$DX% dy %STK$DY%
&describe ws/surface
&type tin %TIN$TIN% nodes %TIN$NNODES% triangles %TIN$NTRIS% z %TIN$ZMIN% %TIN$ZMAX%
&type tin box %TIN$XMIN% %TIN$YMIN% %TIN$XMAX% %TIN$YMAX%
&type tin name %TIN$FULL_TIN%
&type zep line %ZEP$LINE% file %ZEP$FILE% full %ZEP$FULLFILE% thread %ZEP$THREAD% sev %ZEP$SEV%
&type end
